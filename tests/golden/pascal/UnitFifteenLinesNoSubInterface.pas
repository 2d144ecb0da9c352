unit U;

interface

procedure P;

implementation

procedure P;
begin
  if A then
    B;
end;

end.

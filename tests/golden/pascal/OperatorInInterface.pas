unit OperatorInInterface;

{$mode objfpc}

interface

type
  TVec = record
    X: Integer;
  end;

operator + (const A, B: TVec): TVec;
function Len(const A: TVec): Integer;

implementation

operator + (const A, B: TVec): TVec;
begin
  Result.X := A.X + B.X;
end;

function Len(const A: TVec): Integer;
begin
  Result := A.X;
end;

end.

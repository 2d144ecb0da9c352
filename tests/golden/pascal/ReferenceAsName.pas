unit ReferenceAsName;

{$mode objfpc}

interface

implementation

type
  THolder = class
    Reference: Integer;
    function Count: Integer;
  end;

procedure Reference;
begin
  if Assigned(nil) then
    Exit;
end;

function THolder.Count: Integer;
begin
  Result := Reference;
end;

end.

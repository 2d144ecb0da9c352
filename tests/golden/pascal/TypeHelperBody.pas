unit TypeHelperBody;

{$mode objfpc}
{$modeswitch typehelpers}

interface

implementation

type
  TDistinct = type Integer;
  TIntHelper = type helper for Integer
    function Twice: Integer;
  end;

function TIntHelper.Twice: Integer;
begin
  Result := Self * 2;
end;

end.

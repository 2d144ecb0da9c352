unit ClassEndingItsLine;

{$mode objfpc}

interface

implementation

type
  TOps = class
    opr: Integer;
    procedure Run;
  end;
  TMeta = class of TOps;

procedure TOps.Run;
begin
end;

end.

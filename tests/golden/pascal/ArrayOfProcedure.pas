unit ArrayOfProcedure;

{$mode objfpc}

interface

implementation

type
  TProcs = array of procedure;
  TFuncs = array of function(X: Integer): Integer;

procedure Run(const P: TProcs);
begin
end;

end.

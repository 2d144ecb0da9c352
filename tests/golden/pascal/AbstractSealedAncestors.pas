unit AbstractSealedAncestors;

{$mode objfpc}

interface

implementation

type
  TBase = class
  end;
  TShort = class abstract(TBase);
  TClosed = class sealed(TBase);
  TOpen = class abstract(TBase)
    procedure Run;
  end;

procedure TOpen.Run;
begin
end;

end.

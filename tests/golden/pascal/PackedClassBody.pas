unit PackedClassBody;

{$mode objfpc}

interface

implementation

type
  TPacked = packed class
    procedure Go;
  end;
  TBits = bitpacked class
    procedure Stop;
  end;

procedure TPacked.Go;
begin
end;

procedure TBits.Stop;
begin
end;

end.

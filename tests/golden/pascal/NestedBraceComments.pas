program NestedBraceComments;

{$mode objfpc}

var
  X: Integer;

begin
  X := 1;
  { disabled for now:
    { keep } if X > 0 then begin
      X := 2;
    end;
  }
  X := 3;
end.

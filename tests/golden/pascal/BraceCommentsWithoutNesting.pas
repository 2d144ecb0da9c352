program BraceCommentsWithoutNesting;

{$mode delphi}

var
  X: Integer;

begin
  X := 1;
  { disabled { for now }
  if X > 0 then begin
    X := 2;
  end;
  X := 3;
end.

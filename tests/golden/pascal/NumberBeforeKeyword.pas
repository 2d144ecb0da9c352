program NumberBeforeKeyword;

var
  X, Y: Integer;
  F: Double;

begin
  if X >= 8then Y := 1;
  F := 1.5e-3 + 2E+10;
  Y := $FF + &777 + %1010;
  if Y = $Athen X := 2;
end.

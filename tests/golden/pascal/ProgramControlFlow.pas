program Flow;

var
  I: Integer;

begin
  A := 1;
  B := 2;

  C := 3;
  if A then
    X
  else if B then
    Y
  else
    Z;
  if A then else W;
  for I := 1 to 3 do
    Inc(A);
  while A > 0 do Dec(A);
  with R do
  begin
    F := 1;
  end;
  repeat
    Inc(B);
    Inc(C);
  until B > 5;
  case A of
    1: X;
    2, 3:
      begin
        Y;
      end;
  else
    Z;
  end;
end.

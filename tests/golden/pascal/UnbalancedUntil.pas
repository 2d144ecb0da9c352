program U;
begin
  X;
  until Done;
end.

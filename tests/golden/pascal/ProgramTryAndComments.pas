program Errors;
begin
  // a comment on its own line at the top of the body
  try
    A;
  except
    on E: EFoo do
      B;
    on EBar do C;
  else
    D;
  end;
  try
    (* paren-star
       comment *) E;
  finally
    F; // after code
  end;
  begin // after a nested begin
    G;
  end;
  begin
    { a brace comment on its own line }
    H;
    I;
  end;
  // first comment line
  // second comment line
  J;
end.

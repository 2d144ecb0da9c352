program P86;
begin
  A;
$IFDEF X
  B;
$ENDIF
   $ is text here;

  { a brace comment
$ inside it is no directive
  }
  C;
end.

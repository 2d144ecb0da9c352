program Q;
begin
  A; // note

$IFDEF X
  B;
$ENDIF
end.

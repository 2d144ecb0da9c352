program U;
begin
{$IFDEF A}
{$ENDIF}
    X;
  finally
    Y;
  end;
end.

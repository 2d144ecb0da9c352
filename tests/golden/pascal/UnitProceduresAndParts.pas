unit Work;

interface

implementation

procedure Outer(A: Integer;
  B: Integer);
var
  V: Integer;

  procedure Inner;
  begin
    V := 1;
  end;

begin
  Inner;
  Run(procedure
    begin
      V := 2;
    end);
  Done;
end;

procedure Fast; assembler;
asm
  @@loop: dec eax
  jnz @@loop
end;

initialization
  Init;
finalization
  Done;
end.

unit A;

implementation

procedure Fast;
asm
  nop
end;

procedure Slow;
begin
  X;
end;

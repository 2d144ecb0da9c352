unit R;

interface

procedure Foo;

implementation

procedure Bar;
begin
  X;
end;

// the implementation heading is chosen
procedure Foo;

  procedure Nested;
  begin
    Y;
  end;

begin
  Nested;
end;

procedure Baz;
begin
end;

end.

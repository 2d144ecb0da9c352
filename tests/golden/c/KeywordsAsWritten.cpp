// Pick returns If for Mode::Default; otherwise it calls While and returns 0.
enum class Mode { Default, Fast };
void While(int If);

int Pick(Mode m, int If)
{
    switch (m) {
    case Mode::Default:
        return If;
    default:
        break;
    }
    While(If);
    return 0;
}

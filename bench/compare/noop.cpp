// A C++ program that does nothing: the floor of any process's start-up cost.
int main() {
    return 0;
}

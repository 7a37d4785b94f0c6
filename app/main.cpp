// Desktop runner entry point (the runner proper lives in platform/desktop).
int main() { return 0; }

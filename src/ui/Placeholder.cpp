// The window's units join this library as they are built.
namespace ReducaoZUi {
int libraryVersion() { return 1; }
}

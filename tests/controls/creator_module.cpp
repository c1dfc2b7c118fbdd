// A module that holds nothing but its resources: the test creates bitmap
// buttons with its instance, as a program's other module would.

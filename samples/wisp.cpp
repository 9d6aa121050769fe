// wisp: the outside library that the sample link lines name. The samples call
// nothing of it, so it is empty.

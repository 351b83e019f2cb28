# Warning flags shared by every target of the project.
add_library(quillmor_warnings INTERFACE)
target_compile_options(quillmor_warnings INTERFACE -Wall -Wextra)

// The status display enumerations, each one list, from which come the native kinds of a field
// value (CSdiUpdate.h), the public statistic types (Tavrin/SdiUpdate.h) and their names.
#pragma once

// What a field value is: X(Name).
#define SDI_VALUE_KINDS(X) X(Double) X(Unsigned) X(Signed) X(Bool) X(String) X(Bytes)

// The public types of a field value: X(Name, Value). TypeText names no kind of the wire.
#define SDI_STATISTIC_TYPES(X)                                                                     \
    X(TypeDouble, 0)                                                                               \
    X(TypeInt, 1)                                                                                  \
    X(TypeBool, 2)                                                                                 \
    X(TypeString, 3)                                                                               \
    X(TypeText, 4)                                                                                 \
    X(TypeData, 5)

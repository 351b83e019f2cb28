// Callbacks an embedding program may hand to the transport task, run on the task's thread when
// it starts and when it ends.
#pragma once

class CTriCbThreadInit
{
public:
    virtual ~CTriCbThreadInit() = default;
    virtual void operator()() const {}
};

class CTriCbThreadFini
{
public:
    virtual ~CTriCbThreadFini() = default;
    virtual void operator()() const {}
};

#pragma once

class CArchive;

// Base of the model classes: a run-time class name, and a serialisation that stores nothing,
// because a record is always rebuilt from its files.
class CObject {
public:
    virtual ~CObject() = default;
    virtual const char* GetRuntimeClassName() const { return "CObject"; }
    virtual void Serialize(CArchive&) {}

    bool IsKindOf(const char* className) const;
};

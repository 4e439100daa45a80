// Reference counting in the kit's manner: an object starts with one reference held by its creator;
// remember() adds one, forget() drops one and deletes the object when none is left.
// Not thread-safe: kit objects live on the user-interface thread.
#pragma once

class CReferenceCounter
{
  public:
    CReferenceCounter() = default;
    CReferenceCounter(const CReferenceCounter&) = delete;
    CReferenceCounter& operator=(const CReferenceCounter&) = delete;
    virtual ~CReferenceCounter() = default;

    void remember() { ++nbReference; }
    void forget()
    {
        if (--nbReference == 0)
            delete this;
    }
    long getNbReference() const { return nbReference; }

  private:
    long nbReference = 1;
};

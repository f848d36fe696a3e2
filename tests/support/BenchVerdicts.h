#pragma once

// A benchmark's figures each end in a verdict against their limit; the
// benchmark counts them and fails when any figure failed or was not measured.
class Verdicts {
public:
    const char* Check(bool ok)
    {
        ++(ok ? fPassed : fFailed);
        return ok ? "pass" : "FAIL";
    }
    int Passed() const { return fPassed; }
    int Failed() const { return fFailed; }

private:
    int fPassed = 0;
    int fFailed = 0;
};

#pragma once

// Whether this process may change the machine: install for all users, write the
// machine settings. On Linux that is the effective user root. Tests, which run as
// root, override the answer for a scope to see the per-user behaviour.

namespace Platform {

// True for effective user id 0, unless a ScopedAdministrativeRights says otherwise.
bool HasAdministrativeRights();

// Overrides HasAdministrativeRights for the guard's lifetime (process-wide).
class ScopedAdministrativeRights {
public:
    explicit ScopedAdministrativeRights(bool administrator);
    ~ScopedAdministrativeRights();
    ScopedAdministrativeRights(const ScopedAdministrativeRights&) = delete;
    ScopedAdministrativeRights& operator=(const ScopedAdministrativeRights&) = delete;

private:
    int previous_;
};

}  // namespace Platform

#pragma once

#include "LoginStore.h"

// The logins the user asked to remember, in the desktop's secret store through QtKeychain:
// one entry a place, holding its user and password, under the program's name. QtKeychain
// is kept from falling back to a file of its own, so without a secret store nothing is
// remembered and the login is asked again.
class SecretLoginStore : public LoginStore {
public:
    std::optional<Login> find(const QString &place) override;
    bool remember(const QString &place, const Login &login) override;
};

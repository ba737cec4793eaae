#pragma once

#include "auth/login_ecran.h"

// The login screen of a window taller than wide.
class LoginPage : public LoginEcran {
  Q_OBJECT
 public:
  explicit LoginPage(QWidget* parent = nullptr) : LoginEcran(VarianteLogin::Portrait, parent) {}
};

// The login screen of a window wider than tall; Enter signs in.
class LoginPageWindows : public LoginEcran {
  Q_OBJECT
 public:
  explicit LoginPageWindows(QWidget* parent = nullptr) : LoginEcran(VarianteLogin::Paysage, parent) {}
};

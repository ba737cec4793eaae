#pragma once

#include <QWidget>

class Navigateur;
class FournisseurTheme;

// The root window "MERUVA": the root navigator, first page the start-up screen, and the theme
// holder whose mode changes fade over 200 ms.
class MyApp : public QWidget {
  Q_OBJECT
 public:
  explicit MyApp(QWidget* parent = nullptr);
  ~MyApp() override;

  Navigateur* navigateur() const { return _navigateur; }
  FournisseurTheme* themeProvider() const { return _theme; }

 private:
  void fondreDepuisImage();

  Navigateur* _navigateur;
  FournisseurTheme* _theme;
};

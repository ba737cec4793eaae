#pragma once

#include <QObject>

// Holds the light or dark mode of the whole application; light until the stored choice
// (boolean preference isDarkMode) has been read, which happens just after creation.
class FournisseurTheme : public QObject {
  Q_OBJECT
 public:
  explicit FournisseurTheme(QObject* parent = nullptr);
  ~FournisseurTheme() override;
  // The holder of the running application, or null before it exists.
  static FournisseurTheme* instance();

  bool isDarkMode() const { return _sombre; }
  void basculerTheme();

 Q_SIGNALS:
  // Just before the palette changes (the window takes a picture of itself to fade from it).
  void modeVaChanger(bool sombre);
  void modeChange(bool sombre);

 private:
  void lireModeEnregistre();
  void definir(bool sombre);

  bool _sombre = false;
};

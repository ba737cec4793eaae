#pragma once
#include <qcoro/qcorotask.h>
#include <QDialog>
#include <QList>
#include <memory>
#include <optional>

#include "impression/imprimantes_reseau.h"
#include "ui/declarations_widgets.h"

// The printers found on the local network, or one typed by its address.
class RechercheReseau : public QDialog {
  Q_OBJECT
 public:
  explicit RechercheReseau(QWidget* parent = nullptr);
  // Shows the dialog and gives the printer chosen, or nothing when it was closed without one.
  static QCoro::Task<std::optional<ImprimanteReseau>> choisir(QWidget* parent);

  double progression() const { return _progression; }
  bool termine() const { return _termine; }
  const QList<ImprimanteReseau>& imprimantes() const { return _imprimantes; }
  // The subtitle of a found printer.
  static QString sousTitre(const ImprimanteReseau& i);

 private:
  QCoro::Task<> _rechercher();
  QCoro::Task<> _parAdresse();
  void redessiner();
  void choisirImprimante(const ImprimanteReseau& i);
  ImprimantesReseau::Progression suiviProgression();

  double _progression = 0;
  bool _termine = false;
  QList<ImprimanteReseau> _imprimantes;
  std::shared_ptr<std::optional<ImprimanteReseau>> _choix;

  QStackedWidget* _etats;
  QProgressBar* _barre;
  QListWidget* _liste;
  QLineEdit* _adresse;
  QLabel* _erreurAdresse;
  QPushButton* _ok;
  QPushButton* _encore;
};

#pragma once

#include <qcoro/qcorotask.h>
#include <QDialog>
#include <optional>

#include "fidelite/fidelite_types.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QStackedWidget;

// What the sponsor sheet gave: an account, "Aucun parrain", nothing (closed), or a refused choice.
struct ChoixParrain {
  std::optional<CompteFidelite> compte;
  bool aucunParrain = false;
  std::optional<QString> refus;
};

// The bottom sheet where the user picks the direct sponsor of an account among the firm's accounts.
class FeuilleParrain : public QDialog {
  Q_OBJECT
 public:
  FeuilleParrain(QWidget* parent, QString filleulIu, const QString& titre);
  static FeuilleParrain* ouverte();  // tests drive it

  std::optional<CompteFidelite> choisi() const { return _choisi; }
  bool aucunParrain() const { return _aucun; }
  bool chargement() const { return _chargement; }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void relancer();
  QCoro::Task<> chercher(QString texte, int numero);
  void afficher();

  QString _filleulIu;
  QLineEdit* _recherche;
  QStackedWidget* _zone;
  QListWidget* _liste;
  QList<CompteFidelite> _comptes;
  std::optional<CompteFidelite> _choisi;
  bool _aucun = false;
  bool _chargement = true;
  bool _premiereLancee = false;
  int _demandes = 0;
};

inline const QString kTitreChoixParrain = QStringLiteral("Choisir le parrain direct");
QCoro::Task<ChoixParrain> choisirParrain(QWidget* contexte, QString filleulIu = {},
                                         QString titre = kTitreChoixParrain);

#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>
#include <functional>

#include "fidelite/fidelite_types.h"

class QLineEdit;
class QMenu;
class QStackedWidget;
class QVBoxLayout;

// The loyalty accounts of the firm: search, one tile per account, and every change of an account
// (opening, correction, secret code, bought points) through its sheets.
class FideliteComptesScreen : public QWidget {
  Q_OBJECT
 public:
  explicit FideliteComptesScreen(QWidget* parent = nullptr);

  // The admin-password gate asked before an owner replaces a code; the application installs it.
  using GardeAdmin = std::function<QCoro::Task<bool>(QWidget*, QString)>;
  static void setGardeAdmin(GardeAdmin garde);

  bool chargement() const { return _chargement; }
  const QList<CompteFidelite>& comptes() const { return _comptes; }
  bool proprietaire() const { return _role == QStringLiteral("Admin"); }
  // The tile's menu, built as a tap on its button shows it (tests read it).
  QMenu* menuDe(const CompteFidelite& c, QWidget* parent);

  void rechercher();
  QCoro::Task<> historique(CompteFidelite c);
  QCoro::Task<> ouvrirCompte();
  QCoro::Task<> modifier(CompteFidelite c);
  QCoro::Task<> reinitialiser(CompteFidelite c);
  QCoro::Task<> acheterPoints(CompteFidelite c);

 private:
  QCoro::Task<> chercher(QString texte, int numero);
  void afficher();
  QWidget* tuile(const CompteFidelite& c);
  void choisir(const QString& cle, const CompteFidelite& c);

  QLineEdit* _recherche;
  QStackedWidget* _zone;
  QWidget* _liste;
  QVBoxLayout* _colonne;
  class QLabel* _vide;
  QList<CompteFidelite> _comptes;
  QString _role;
  bool _chargement = true;
  int _demandes = 0;
};

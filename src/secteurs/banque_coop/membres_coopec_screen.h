#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "core/types.h"

class Executor;
class MemberFormSheet;
class QLineEdit;
class QStackedWidget;
class QLabel;
class QVBoxLayout;

// The bank's members of the signed-in firm and branch: search, detail, edit and soft deletion.
class MembresCoopecScreen : public QWidget {
  Q_OBJECT
 public:
  explicit MembresCoopecScreen(QWidget* parent = nullptr);

  // The live members matching the search, newest first, with the columns of their cards; throws on a
  // failing query.
  static Rows getMembres(const QString& idm, const QString& idsuc, const QString& recherche);
  // At most `limite` of them from `decalage` on.
  static Rows getMembres(Executor& db, const QString& idm, const QString& idsuc, const QString& recherche,
                         int decalage, int limite);
  // Rows read at a time: the register reads what its cards show, not the whole branch.
  static constexpr int kLignesParLecture = 120;
  static constexpr int kPremieresCartes = 12;
  static constexpr int kCartesParPage = 60;
  // Every column of one member, as the detail and the form take it.
  static Row ligneMembre(qint64 id);
  // Marks the member deleted; the row stays.
  static void softDeleteMember(qint64 id);

  // Read off the UI thread, a page of rows at a time: the list shows when enChargement() turns false.
  // membres() holds the rows read so far.
  void loadMembres();
  bool enChargement() const { return _chargement; }
  QCoro::Task<> confirmDelete(qint64 id, QString nom);
  MemberFormSheet* showMemberForm(const Row& membre);
  const Rows& membres() const { return _membres; }
  QLineEdit* champRecherche() const { return _recherche; }

 private:
  void loadSession();
  // The first page of `recherche` (`decalage` 0), or the next one of the list shown.
  QCoro::Task<> lire(QString recherche, int decalage);
  void redessiner();
  // Cards are built a page at a time, as the list scrolls towards its end: a branch holds thousands.
  void ajouterCartes();
  QWidget* carte(const Row& membre, int i);
  void retourAccueil();

  QString _idm;
  QString _idsuc;
  Rows _membres;
  QLineEdit* _recherche = nullptr;
  QStackedWidget* _corps = nullptr;
  QLabel* _erreur = nullptr;
  QVBoxLayout* _cartes = nullptr;
  class QScrollArea* _defile = nullptr;
  int _affiches = 0;
  int _demande = 0;
  bool _chargement = false;
  bool _suite = false, _pageEnCours = false;
  QString _rechercheLue;
};

#pragma once

#include <qcoro/qcorotask.h>
#include <QColor>
#include <QFrame>
#include <QLineEdit>
#include <QMargins>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/types.h"
#include "secteurs/ecole/ecole_data_service.h"

class QDialog;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTableWidget;
class QVBoxLayout;

// A field filled from a picker: a tap (or Enter, Space, F4) asks for the picker.
class ChampChoixEcole : public QLineEdit {
  Q_OBJECT
 public:
  explicit ChampChoixEcole(QWidget* parent = nullptr);

 Q_SIGNALS:
  void touche();

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
};

// What a card shows: a round badge, the name with a grey text at its right, and a line under it.
struct CarteEcole {
  QString glyphe;
  QColor badge;
  QString titre;
  QString droite;
  QString sous;
  const char* roleSous = "discret";  // theme role of the line under the name: "discret", "accent", "erreur"
  QString droiteSous;
};

// One cell of the table before the actions column.
struct CelluleEcole {
  QString texte;
  bool gras = false;
  const char* role = "";  // theme role: "" (body text), "discret", "accent", "erreur"
};

// The level above a list's rows (a class's option, an option's section): its field in the dialogs and
// its picker (see ListeEcoleScreen::choisirCode).
struct NiveauParent {
  QString libelle;
  const char* nom;      // the field's object name
  const char* colonne;  // the row's column holding its code
  QCoro::Task<Rows> (EcoleDataService::*lecture)();
  QString nomChoix, titreChoix, vide;
  QString tache;
  bool feuilleAjout;  // the add dialog's picker as a bottom sheet (the change dialog's always is)
  bool limiterAjout;  // that sheet no taller than half the window
};

// The fixed words and tables of one list screen.
struct VueListeEcole {
  QCoro::Task<Rows> (EcoleDataService::*lecture)();  // the rows shown
  QString table;
  QString chemin;  // whole-table push
  QString champ;
  QString indication;  // search hint
  QString vide;
  QString glypheVide;
  QString menuImport;
  QString menuExport;
  QStringList recherche;  // columns the search reads
  QStringList entetes;    // table columns before "Actions"
  QString echec;          // before a failed load's text, in the red notice
  QString questionSuppression;
  QString succesEnvoi;
};

// The frame of the school's structure and fee lists: search then reload, busy layer, table from
// 820 px and swipeable cards below, add/change/delete in both storage modes and the whole-table
// push after a local change. Each screen gives its words, its cells, its cards, its counts and
// its dialogs.
class ListeEcoleScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kLargeurTable = 820;
  ~ListeEcoleScreen() override;

  const Rows& lignes() const { return _affichees; }  // after the search
  const Rows& toutes() const { return _toutes; }     // every live row loaded
  bool occupe() const { return _occupations > 0; }
  bool enTable() const;
  // The list area's page: "attente", "erreur", "vide", "cartes" or "table".
  QString page() const;
  QString texteErreurListe() const;

  QCoro::Task<> recharger();
  void ouvrirSuppression(const Row& ligne);
  virtual void ouvrirAjout() = 0;
  virtual void ouvrirModification(const Row& ligne) = 0;
  // `iu` given: the row's own, else the one of the shown row with that id. Refused to a non-admin.
  QCoro::Task<> supprimerParId(qint64 id, std::optional<QString> iu = std::nullopt);
  // The whole table pushed to the server, its success said.
  QCoro::Task<> envoyer();

 protected:
  explicit ListeEcoleScreen(QWidget* parent = nullptr);
  // Builds the screen; called by each screen's constructor once its own fields are set.
  void construire(VueListeEcole vue);

  // Reads the head-counts of the shown rows into the screen's own state; throws on a failure.
  virtual QCoro::Task<> lireComptes() { co_return; }
  // A failed count read: the red text by default.
  virtual void echecComptes(const QString& texte);
  // A failed load (the previous rows stay): the red notice by default.
  virtual void echecChargement(const QString& texte);
  virtual QList<CelluleEcole> cellules(const Row& ligne) const = 0;
  virtual CarteEcole carte(const Row& ligne) const = 0;
  // The screen's delete of that row, by its id by default; a failure keeps the confirmation open.
  virtual QCoro::Task<> supprimerLigne(Row ligne);
  virtual int dureeSucces() const;

  // Records. The add gives false on a name or code already taken (nothing written); the others
  // throw the failure's text. Online, a row without `iu` is not sent; the list reloads in any case.
  QCoro::Task<bool> ajouterLigne(Row valeurs);
  // `iu` given: the row's own, else the one of the shown row with that id.
  QCoro::Task<> modifierLigne(qint64 id, Row valeurs, std::optional<QString> iu = std::nullopt);
  void apresEcritureLocale();
  QString iuPour(qint64 id) const;

  // Dialog frame: title, a field zone and the main button.
  struct Dialogue {
    QPointer<QDialog> d;
    QVBoxLayout* corps = nullptr;
    QWidget* zone = nullptr;
    QPushButton* principal = nullptr;
  };
  Dialogue dialogue(const QString& nom, const QString& titre, const QString& bouton, const char* role,
                    bool annuler);
  static QLineEdit* champ(Dialogue& d, const QString& libelle, const char* nom, const QString& valeur = {});
  static ChampChoixEcole* champChoix(Dialogue& d, const QString& libelle, const char* nom,
                                     const QString& valeur, bool saisissable = false);
  // `verifier` first (false: nothing happens); then the saving state, closed on success (true), ready
  // again on false or on a failure ("Erreur : ").
  void brancherEnregistrement(const Dialogue& d, std::function<QCoro::Task<bool>()> action,
                              std::function<bool()> verifier = {});
  // For a dialog whose action gives nothing: done once it returns.
  static QCoro::Task<bool> puisVrai(QCoro::Task<> tache);
  static void etatEnregistrement(const Dialogue& d, bool enCours, const QString& texteBouton);
  // A list of "code - nom" lines, as a bottom sheet or else a centred dialog; a tap gives the code.
  void ouvrirChoixCode(const Rows& lignes, const QString& nom, const QString& titre, bool enFeuille,
                       bool limiterHauteur, std::function<void(const QString&)> choix);
  // The code list `lecture` gives, picked into `champ`: `vide` said when there is none, a failure
  // shown; `nom`, `titre`, `enFeuille` and `limiterHauteur` as for ouvrirChoixCode.
  QCoro::Task<> choisirCode(QPointer<QLineEdit> champ, QCoro::Task<Rows> (EcoleDataService::*lecture)(),
                            QString nom, QString titre, QString vide, bool enFeuille, bool limiterHauteur);
  // The add dialog of a level under `parent`: name, code and the parent's code picked.
  void ouvrirAjoutSous(const QString& titre, const NiveauParent& parent,
                       std::function<QCoro::Task<bool>(QString nom, QString code, QString parent)> ajouter);
  // Its change dialog: the name and the parent's code (the code itself never changes).
  void ouvrirModificationSous(const Row& ligne, const QString& titre, const NiveauParent& parent,
                              std::function<QCoro::Task<>(qint64 id, QString nom, QString parent)> modifier);
  // Marks the list as drawn from the current rows: head-counts read again, then the views.
  void redessiner();

  EcoleDataService _data;
  QString _recherche;

 private:
  QCoro::Task<> reconstruire();
  QCoro::Task<> executerEnregistrement(Dialogue d, QString texte, std::function<QCoro::Task<bool>()> action);
  QCoro::Task<> executerSuppression(Dialogue d, Row ligne);
  void brancherParent(ChampChoixEcole* champ, const Dialogue& d, const NiveauParent& parent, bool enFeuille,
                      bool limiter);
  void remplirCartes();
  void remplirTable();
  void placerVue();
  QWidget* creerCarte(const Row& ligne);
  void occuper(int delta);
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;

  VueListeEcole _vue;
  Rows _toutes, _affichees;
  int _occupations = 0;
  int _demande = 0;
  int _dessin = 0;
  enum class Etat { Attente, Erreur, Pret };
  Etat _etat = Etat::Attente;
  // Only the view the width shows is built; the other when the width crosses over.
  bool _cartesAJour = false;
  bool _tableAJour = false;
  QLineEdit* _champRecherche = nullptr;
  QStackedWidget* _pile = nullptr;
  QLabel* _erreur = nullptr;
  QScrollArea* _defile = nullptr;
  QTableWidget* _table = nullptr;
  QWidget* _corps = nullptr;
  QWidget* _voile = nullptr;
  QPushButton* _ajouter = nullptr;
};

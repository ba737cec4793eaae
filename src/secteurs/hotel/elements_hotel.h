#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QColor>
#include <QPointer>
#include <QStackedWidget>
#include <QString>
#include <QVariantMap>
#include <exception>
#include <functional>

#include "ui/declarations_widgets.h"

struct Partage;

// Pieces shared by the hotel screens.
namespace elementsHotel {

// What a screen shows while its data loads: the ring, the failure with "Réessayer", or the content.
class PileChargement : public QStackedWidget {
  Q_OBJECT
 public:
  // How a load ended: its data shown, its failure shown, or set aside (a later load began, or the pile
  // went with its screen: the screen is then not to be touched).
  enum class Issue { affiche, echec, ecarte };

  explicit PileChargement(QWidget* contenu, QWidget* parent = nullptr);
  // The ring while `lecture` runs; then `(ecran->*montrer)(lu)` fills the content and brings it up, or
  // the failure shows with "Réessayer". Only the latest load is applied.
  template <class T, class E>
  QCoro::Task<Issue> charger(QCoro::Task<T> lecture, E* ecran, void (E::*montrer)(T));
  // How many loads began.
  int demandes() const { return _demande; }
  void chargement();
  // "Erreur : " and the error, with the retry button.
  void erreur(const QString& texte);
  void contenu();
  bool enChargement() const;
  bool montreContenu() const;
  QString texteErreur() const;

 Q_SIGNALS:
  void reessayer();

 private:
  void _echouer(const std::exception& e);

  QWidget* _anneau;
  QWidget* _echec;
  QLabel* _texteEchec;
  QWidget* _contenu;
  int _demande = 0;
};

template <class T, class E>
QCoro::Task<PileChargement::Issue> PileChargement::charger(QCoro::Task<T> lecture, E* ecran,
                                                           void (E::*montrer)(T)) {
  QPointer<PileChargement> self(this);
  const int demande = ++_demande;
  chargement();
  try {
    T lu = co_await std::move(lecture);
    if (!self || demande != _demande) co_return Issue::ecarte;
    (ecran->*montrer)(std::move(lu));
    contenu();
    co_return Issue::affiche;
  } catch (const std::exception& e) {
    if (!self || demande != _demande) co_return Issue::ecarte;
    _echouer(e);
  }
  co_return Issue::echec;
}

// A title bar with one flat tool button at its right: `nom`, its text, `aide` its tooltip and
// accessible name.
QFrame* barreOutil(QWidget* ecran, const QString& titre, const QString& nom, const QString& texte,
                   const QString& aide, QToolButton** outil);

// A scrolling column (`nom`) under the loading ring or failure: `colonne` takes the screen's content
// (12 px margins but `bas` at the bottom, `espace` between); "Réessayer" runs `reessayer`.
PileChargement* pileDefilante(QWidget* ecran, const QString& nom, int bas, int espace, QVBoxLayout** colonne,
                              std::function<void()> reessayer);

// A failed save: "Erreur : " and the error, in red over the screen.
void echecEnregistrement(QWidget* ecran, const QString& texte);

// A bottom sheet over the screen's window: the drag handle, the title, then `colonne` for the fields.
// Sized to its content when it opens (`ouvrir`), at most nine tenths of the window high.
QDialog* feuille(QWidget* ecran, const QString& nom, const QString& titre, QVBoxLayout** colonne);
void ouvrir(QDialog* feuille, QWidget* ecran);
// A label above its field.
QWidget* avecLibelle(const QString& libelle, QWidget* champ, QWidget* parent);

// Waits for an open sheet: true when it was accepted and both it and `ecran` are still there (the caller
// reads the sheet, then deletes it); else the sheet goes.
QCoro::Task<bool> accepte(QPointer<QDialog> feuille, QPointer<QObject> ecran);

// Awaits a save or a deletion; a failure shows over the screen. Gives whether it went through.
QCoro::Task<bool> ecrire(QPointer<QWidget> ecran, QCoro::Task<> ecriture);

// "Supprimer" over the screen: the text, "Annuler" and the red "Supprimer". True when confirmed.
QCoro::Task<bool> confirmerSuppression(QPointer<QWidget> ecran, QString texte);
// A question over the screen: its title, the text, `non` and the red `oui`. True when confirmed.
QCoro::Task<bool> confirmer(QPointer<QWidget> ecran, QString nom, QString titre, QString texte, QString non,
                            QString oui);

// The floating main button of a list screen ("+  <texte>"), kept at the bottom right by `placer`.
QPushButton* boutonFlottant(QWidget* ecran, const QString& texte, const QString& nom);
void placer(QPushButton* bouton, QWidget* ecran);
// Empties a list's layout but for its last `garder` items (a closing stretch): its widgets leave the
// screen at once and are deleted once the click that may be running on one is over.
void vider(QLayout* liste, int garder = 0);

// A search field ("champRecherche") with its magnifier; `aide` is its placeholder and accessible name.
QLineEdit* champRecherche(const QString& aide, QWidget* parent);

// A room state's colour: free green, occupied red, reserved orange, maintenance grey; other green.
QColor couleurStatut(const QString& statut);
// A row's blue pen and red bin, added to its layout, each running its action.
void ajouterActions(QBoxLayout* ligne, QWidget* parent, std::function<void()> modifier,
                    std::function<void()> supprimer);

// The sheets' pieces: a plain wrapping text (bold when `gras`), a recap row (label left, value right, bold
// and larger when `gras`) and a small step button.
QLabel* texte(const QString& t, const char* nom, QWidget* parent, const char* role = nullptr,
              bool gras = false);
QWidget* ligneRecap(const QString& libelle, QLabel** valeur, const char* nom, bool gras, QWidget* parent,
                    const char* role = nullptr);
QPushButton* pas(const QString& texte, const char* nom, const QString& aide, QWidget* parent);
// "<guest> · Ch. <room>" of a stay or a reservation, and that text in bold.
QString clientChambre(const QVariantMap& r);
QLabel* titreClient(const QVariantMap& r, const char* nom, QWidget* parent);
// A scrolling column of cards (`liste` ends with a stretch); `fin` runs as the view nears its end,
// for lists whose cards are made in batches.
QScrollArea* listeCartes(QWidget* parent, const QString& nom, QWidget** cartes, QVBoxLayout** liste,
                         std::function<void()> fin);
// The "›" at the right end of a card that opens, added to its row.
void chevron(QBoxLayout* ligne, QWidget* carte);
// A list screen's body: the centred empty notice and the scrolling cards added to `lc` of `contenu`, under
// the loading stack put in `racine`, whose "Réessayer" runs `recharger`.
void corpsListe(QWidget* ecran, QVBoxLayout* racine, QWidget* contenu, QVBoxLayout* lc,
                const QString& texteVide, const QString& nomDefile, std::function<void()> recharger,
                QLabel** vide, QScrollArea** defile, QVBoxLayout** cartes, PileChargement** pile);

// A dialog's full-width button (44 px high), added under the others.
QPushButton* boutonDialogue(QDialog* d, QVBoxLayout* l, const QString& texte, const char* nom,
                            const char* role);
// A PDF opened in the screen's navigator's viewer.
void afficherPdf(QWidget* ecran, const QString& chemin);

// A generated PDF copied to "Quovane/<prefixe>yyMMdd_HHmmss.pdf"; the copy's path, or empty with the
// reason in `erreur`.
QString sauvegarderQuovane(const QString& fichier, const QString& prefixe, QString& erreur);

// The firm as the hotel's PDFs head it: the local logo's bytes (empty without one), its name
// ("Entreprise" when unset), address and telephone.
struct FirmePdf {
  QByteArray logo;
  QString entreprise;
  QString adresse;
  QString telephone;
};
FirmePdf lireFirmePdf();

// The sheet over a generated PDF (`fichier`): "Afficher" opens it in the viewer, "Partager" shares it
// as `envoi` says, "Sauvegarder" copies it to Quovane under `prefixe` and opens the copy.
struct OptionsPdfGenere {
  QString nom;    // the sheet's object name
  QString titre;  // "Fiche générée"
  QString prefixe;
};
void optionsPdfGenere(QWidget* ecran, const QString& fichier, const Partage& envoi,
                      const OptionsPdfGenere& o);
}  // namespace elementsHotel

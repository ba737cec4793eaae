/*
 * Looks up one pupil from a scanned code and shows the record as a stack of cards. A scan flows
 * from ouvrirScanner() to rechercher(), which resets the state, and on to _search(), which fills
 * in either a record or an error message. Four members hold that state: the last code, the loading
 * flag, the result and the error. afficher() derives the whole display from them, so it has to be
 * called after they change, and rechercher() does so once before and once after the lookup.
 */
#include "secteurs/ecole/chercher_apprenant_screen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "core/termes_secteur.h"
#include "ui/anneau.h"
#include "ui/attente_page.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace chercherApprenantScreen {
namespace {
// The records write "no" for a missing value, so it counts as empty here.
bool renseigne(const QString& v) { return !v.isEmpty() && v != QLatin1String("no"); }

QLabel* label(const QString& texte, QWidget* parent, const char* role = nullptr) {
  auto* l = libelle::enveloppe(texte, parent);
  // Without a role the property is left unset and the label keeps the default look.
  if (role) l->setProperty("role", role);
  return l;
}

// Returns the card and hands its layout back through `corps`, which must not be null. Callers add
// their rows to that layout, below the title.
QFrame* carteTitree(const QString& icone, const QString& titre, QWidget* parent, QVBoxLayout** corps) {
  auto* c = carte::cadre(parent);
  auto* l = disposition::colonne(c, {14, 12, 14, 12});
  auto* t = chercherApprenantScreen::label(icone + QStringLiteral("  ") + titre, c, "sous-titre");
  l->addWidget(t);
  *corps = l;
  return c;
}

// Adds one "label : value" row to a card. The labels start without a parent, or with none of their
// own choosing, and get one when addLayout() attaches the row to the card's layout. `nom` becomes
// the value label's object name, by which it can be found.
void ligne(QVBoxLayout* corps, const QString& libelle, const QString& valeur, const QString& nom) {
  auto* h = new QHBoxLayout;
  auto* l = chercherApprenantScreen::label(libelle + QStringLiteral(" :"), nullptr, "discret");
  // A fixed width lines up the values of successive rows in one column.
  l->setFixedWidth(130);
  h->addWidget(l);
  auto* v = chercherApprenantScreen::label(valeur, nullptr);
  v->setObjectName(nom);
  h->addWidget(v, 1);
  corps->addLayout(h);
}

// The pupil's fees count in the firm's currency.
}  // namespace
}  // namespace chercherApprenantScreen

ChercherApprenantScreen::ChercherApprenantScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ChercherApprenantScreen"));
  // Done once here, before any lookup uses the service.
  _ecole.refresh();
  auto* col = disposition::colonne(this, {}, 0);
  col->addWidget(barreTitre(this, QStringLiteral("Chercher un ") + TermesSecteur::etudiant()));
  auto* defile = defilement::zone(this);
  auto* corps = surface::fond(defile, "transparent");
  auto* l = disposition::colonne(corps, {16, 16, 16, 16}, 12);

  auto* scan = carte::cadre(corps);
  auto* ls = disposition::colonne(scan, {16, 16, 16, 16});
  auto* icone = chercherApprenantScreen::label(QStringLiteral("▣"), scan, "accent");
  QFont f = icone->font();
  f.setPointSize(40);
  icone->setFont(f);
  icone->setAlignment(Qt::AlignCenter);
  ls->addWidget(icone);
  auto* titre = chercherApprenantScreen::label(
      QStringLiteral("Scanner la carte de l'") + TermesSecteur::etudiant(), scan, "titre");
  titre->setAlignment(Qt::AlignCenter);
  ls->addWidget(titre);
  for (const QString& t : {QStringLiteral("Pointez la caméra vers le QR code"),
                           QStringLiteral("pour retrouver les informations.")}) {
    auto* x = chercherApprenantScreen::label(t, scan, "discret");
    x->setAlignment(Qt::AlignCenter);
    ls->addWidget(x);
  }
  // The badge, the spinner and the error box are created hidden; afficher() shows them when the
  // state calls for it.
  _badgeCode = chercherApprenantScreen::label(QString(), scan, "badge");
  _badgeCode->setObjectName(QStringLiteral("badgeCode"));
  _badgeCode->hide();
  ls->addWidget(_badgeCode, 0, Qt::AlignHCenter);
  _scanner = bouton::simple(QStringLiteral("📷  Scanner"), scan, "primaire", QStringLiteral("scanner"));
  connect(_scanner, &QPushButton::clicked, this,
          [this] { lancerTache(ouvrirScanner(), QStringLiteral("Scanner d'apprenant")); });
  ls->addWidget(_scanner, 0, Qt::AlignHCenter);
  l->addWidget(scan);

  _anneau = new Anneau(32, corps);
  _anneau->hide();
  l->addWidget(_anneau, 0, Qt::AlignHCenter);
  _boiteErreur = chercherApprenantScreen::label(QString(), corps, "avertissement");
  _boiteErreur->setObjectName(QStringLiteral("erreurRecherche"));
  _boiteErreur->hide();
  l->addWidget(_boiteErreur);
  // Left empty until a lookup succeeds; afficher() puts the result card here, above the stretch
  // that keeps the content at the top.
  _zoneResultat = new QVBoxLayout;
  l->addLayout(_zoneResultat);
  l->addStretch(1);
  defile->setWidget(corps);
  col->addWidget(defile, 1);
  // With the focus on the button, a scan can be started from the keyboard as soon as the page
  // opens.
  _scanner->setFocus();
}

// Reads an amount in three steps: a missing or null value is 0, a value already numeric is taken
// as it is, and anything else is parsed as text. Text that cannot be read also gives 0, so the fee
// card can still be drawn.
double ChercherApprenantScreen::nombre(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return 0;
  if (const auto n = lecteurNombre::nombreNatif(v)) return *n;
  return lecteurNombre::valeur(v.toString()).value_or(0.0);
}

QCoro::Task<> ChercherApprenantScreen::ouvrirScanner() {
  QPointer<ChercherApprenantScreen> self(this);
  const QVariant r =
      co_await attentePage::pousserEtAttendreReponse(Navigateur::de(this), QStringLiteral("ScannerScreen"));
  if (!self) co_return;
  const QString code = r.toString();
  // A scanner page closed without an answer gives an invalid variant, whose text is empty; the
  // previous result then stays on screen.
  if (code.isEmpty()) co_return;
  co_await rechercher(code);
}

QCoro::Task<> ChercherApprenantScreen::rechercher(QString code) {
  QPointer<ChercherApprenantScreen> self(this);
  // The code is stored before the lookup and kept if it fails, so the badge shows what was scanned
  // even beside an error.
  _dernierCode = code;
  _loading = true;
  _resultat.reset();
  _erreur.reset();
  // Drawn before the wait so that the former pupil's card disappears at once and the spinner takes
  // its place.
  afficher();
  co_await _search(code);
  if (!self) co_return;
  // _search() turns standard exceptions into _erreur instead of letting them out, so the loading
  // state also ends after a failed lookup.
  _loading = false;
  afficher();
}

// Fills _resultat when the code is known and _erreur when it is unknown or the lookup throws. It
// does not clear the other one: rechercher() has emptied both beforehand, and a direct call would
// leave an older outcome in place. The display is not refreshed here either.
QCoro::Task<> ChercherApprenantScreen::_search(QString code) {
  QPointer<ChercherApprenantScreen> self(this);
  try {
    const std::optional<Row> r = co_await _ecole.getApprenantByMatricule(code);
    if (!self) co_return;
    if (r)
      _resultat = *r;
    else
      _erreur = TermesSecteur::etudiant() + QStringLiteral(" introuvable pour le code : ") + code;
  } catch (const std::exception& e) {
    if (self) _erreur = QStringLiteral("Erreur : ") + texteErreur(e);
  }
}

// Brings every widget in line with the state and can be called repeatedly. While loading, the
// button is disabled and both the error and the result are held back.
void ChercherApprenantScreen::afficher() {
  _badgeCode->setVisible(_dernierCode.has_value());
  _badgeCode->setText(QStringLiteral("Code : ") + _dernierCode.value_or(QString()));
  _scanner->setText(_dernierCode ? QStringLiteral("📷  Nouveau scan") : QStringLiteral("📷  Scanner"));
  _scanner->setEnabled(!_loading);
  _anneau->setVisible(_loading);
  _boiteErreur->setVisible(_erreur && !_loading);
  _boiteErreur->setText(_erreur.value_or(QString()));
  if (_resultatAffiche) {
    // Destroying the widget also removes it from _zoneResultat, and resetting the pointer prevents
    // a second delete on the next call. One result card at most is therefore on screen.
    delete _resultatAffiche;
    _resultatAffiche = nullptr;
  }
  if (_resultat && !_loading) {
    _resultatAffiche = carteResultat(*_resultat);
    _zoneResultat->addWidget(_resultatAffiche);
  }
}

// Builds the identity, academic, guardian and fee cards in that order, under one transparent
// container. The caller keeps that container in _resultatAffiche, so deleting it removes all the
// cards together.
QWidget* ChercherApprenantScreen::carteResultat(const Row& r) {
  auto* w = surface::fond(this, "transparent", QStringLiteral("resultatApprenant"));
  auto* l = disposition::colonne(w, {}, 12);

  // simplified() removes the gaps left by missing parts: "A", "" and "B" are joined as "A  B" and
  // shown as "A B". Three empty parts give an empty name, for which the avatar shows "?".
  const QString nom = (enTexte::champ(r, "nom") + QLatin1Char(' ') + enTexte::champ(r, "postnom") +
                       QLatin1Char(' ') + enTexte::champ(r, "prenom"))
                          .simplified();
  auto* identite = carte::cadre(w);
  auto* li = new QHBoxLayout(identite);
  auto* avatar = chercherApprenantScreen::label(nom.isEmpty() ? QStringLiteral("?") : nom.left(1).toUpper(),
                                                identite, "avatar");
  avatar->setObjectName(QStringLiteral("avatarApprenant"));
  avatar->setFixedSize(56, 56);
  avatar->setAlignment(Qt::AlignCenter);
  li->addWidget(avatar);
  auto* lc = new QVBoxLayout;
  auto* ln = chercherApprenantScreen::label(nom, identite, "titre");
  ln->setObjectName(QStringLiteral("nomApprenant"));
  lc->addWidget(ln);
  auto* h = new QHBoxLayout;
  auto* code = chercherApprenantScreen::label(enTexte::champ(r, "code"), identite, "badge");
  h->addWidget(code);
  const bool garcon = enTexte::champ(r, "sexe") == QLatin1String("M");
  auto* sexe = chercherApprenantScreen::label(
      garcon ? QStringLiteral("♂ Masculin") : QStringLiteral("♀ Féminin"), identite);
  sexe->setObjectName(QStringLiteral("sexeApprenant"));
  // Each colour has a lighter shade for the dark theme, to stay readable on its background.
  sexe->setStyleSheet(QStringLiteral("QLabel { color: %1; font-weight: bold; }")
                          .arg(garcon ? (theme::estSombre() ? "#90CAF9" : "#1565C0")
                                      : (theme::estSombre() ? "#F48FB1" : "#AD1457")));
  h->addWidget(sexe);
  h->addStretch(1);
  lc->addLayout(h);
  li->addLayout(lc, 1);
  l->addWidget(identite);

  // One pointer serves all the cards: each carteTitree() call redirects it, so the rows of a card
  // must be added before the next card is created.
  QVBoxLayout* corps = nullptr;
  auto* academique = chercherApprenantScreen::carteTitree(
      QStringLiteral("🎓"), QStringLiteral("Informations académiques"), w, &corps);
  academique->setObjectName(QStringLiteral("carteAcademique"));
  if (!enTexte::champ(r, "section").isEmpty())
    chercherApprenantScreen::ligne(corps, QStringLiteral("Section"), enTexte::champ(r, "section"),
                                   QStringLiteral("section"));
  if (!enTexte::champ(r, "classe").isEmpty())
    chercherApprenantScreen::ligne(corps, QStringLiteral("Classe"), enTexte::champ(r, "classe"),
                                   QStringLiteral("classe"));
  // The option and the birth date are also left out when they hold "no", not just when they are
  // empty.
  if (chercherApprenantScreen::renseigne(enTexte::champ(r, "optiona")))
    chercherApprenantScreen::ligne(corps, QStringLiteral("Option"), enTexte::champ(r, "optiona"),
                                   QStringLiteral("option"));
  if (chercherApprenantScreen::renseigne(enTexte::champ(r, "date_naissance")))
    chercherApprenantScreen::ligne(corps, QStringLiteral("Date de naissance"),
                                   enTexte::champ(r, "date_naissance"), QStringLiteral("naissance"));
  l->addWidget(academique);

  // The guardian's name decides on the whole card: without it, a telephone number alone is not
  // shown.
  if (chercherApprenantScreen::renseigne(enTexte::champ(r, "tutaire"))) {
    auto* tuteur = chercherApprenantScreen::carteTitree(QStringLiteral("👪"),
                                                        QStringLiteral("Tuteur / Parent"), w, &corps);
    tuteur->setObjectName(QStringLiteral("carteTuteur"));
    chercherApprenantScreen::ligne(corps, QStringLiteral("Nom"), enTexte::champ(r, "tutaire"),
                                   QStringLiteral("tuteur"));
    if (chercherApprenantScreen::renseigne(enTexte::champ(r, "tel_tutaire")))
      chercherApprenantScreen::ligne(corps, QStringLiteral("Téléphone"), enTexte::champ(r, "tel_tutaire"),
                                     QStringLiteral("telTuteur"));
    l->addWidget(tuteur);
  }

  const double total = nombre(r.value(QStringLiteral("tot_frais")));
  const double paye = nombre(r.value(QStringLiteral("paye")));
  const double solde = total - paye;
  // Comparing in centimes keeps a tiny floating-point remainder from counting as a debt. With 150
  // due and 100 paid, the balance is 50, so it is shown as an error and the alert appears. With
  // 160 paid it is -10: the figure is shown as a success and there is no alert.
  const bool reste = montants::centimes(solde) > 0;
  auto* frais =
      chercherApprenantScreen::carteTitree(QStringLiteral("💳"), QStringLiteral("Frais scolaires"), w, &corps);
  frais->setObjectName(QStringLiteral("carteFrais"));
  auto* chiffres = new QHBoxLayout;
  // Builds one centred column, the caption above the amount in the firm's currency. The equal
  // stretch gives the three figures the same width. Capturing by reference is possible because the
  // lambda is used only inside this method.
  const auto chiffre = [&](const QString& libelle, double v, const QString& nomObjet, const char* couleur) {
    auto* c = new QVBoxLayout;
    auto* lib = chercherApprenantScreen::label(libelle, frais, "petit");
    lib->setAlignment(Qt::AlignCenter);
    c->addWidget(lib);
    auto* val = chercherApprenantScreen::label(
        montants::formatMontant(v, PreferencesStore::instance().texte(QStringLiteral("devise")).trimmed()),
        frais);
    val->setObjectName(nomObjet);
    val->setAlignment(Qt::AlignCenter);
    val->setProperty("couleur", QString::fromLatin1(couleur));
    val->setProperty("role", couleur);
    QFont g = val->font();
    g.setBold(true);
    g.setPointSizeF(g.pointSizeF() + 2);
    val->setFont(g);
    c->addWidget(val);
    chiffres->addLayout(c, 1);
  };
  chiffre(QStringLiteral("Total à payer"), total, QStringLiteral("totalFrais"), "discret");
  chiffre(QStringLiteral("Payé"), paye, QStringLiteral("payeFrais"), "succes");
  chiffre(QStringLiteral("Solde"), solde, QStringLiteral("soldeFrais"), reste ? "erreur" : "succes");
  corps->addLayout(chiffres);
  if (reste) {
    auto* alerte = chercherApprenantScreen::label(
        QStringLiteral("⚠ Solde restant : ") +
            montants::formatMontant(solde,
                                    PreferencesStore::instance().texte(QStringLiteral("devise")).trimmed()),
        frais, "erreur");
    alerte->setObjectName(QStringLiteral("soldeRestant"));
    corps->addWidget(alerte);
  }
  l->addWidget(frais);
  return w;
}

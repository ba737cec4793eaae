/*
 * Opens the dialogs that fill fields of the product forms: a price from a percentage, a unit or
 * container, and a choice from a list. Each writes straight into the line edits it was given, then
 * closes. They are shown with open(), which returns at once, so the results arrive through signal
 * handlers and the dialogs delete themselves on closing. For units, _showUniteMesureModal() first
 * awaits unitesFirme(), which asks the server or the local database, and passes the rows to
 * feuilleUnites().
 */
#include "produits/selecteurs_produit.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/database_service.h"
#include "core/devises_entreprise.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/unites_mesure.h"
#include "produits/creation_produit.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/feuille_bas.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/saisie.h"
#include "ui/surface.h"
#include "ui/voile.h"

namespace selecteursProduit {

namespace {

// A unit card: a click, Enter or Space chooses it.
class CarteUnite : public QFrame {
 public:
  CarteUnite(QWidget* parent, std::function<void()> choix) : QFrame(parent), _choix(std::move(choix)) {
    setObjectName(QStringLiteral("carteUniteChoix"));
    setProperty("role", "carte");
    // Without a focus policy a frame can't be reached with Tab and would receive no key presses.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
  }
  void choisir() { _choix(); }

 protected:
  void mouseReleaseEvent(QMouseEvent*) override { _choix(); }
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)
      _choix();
    else
      QFrame::keyPressEvent(e);
  }

 private:
  // Run by the mouse and key handlers alike; it must hold a callable, as it is called without a
  // test.
  std::function<void()> _choix;
};

ChampsFormulaire champIdm(const QString& idm) { return {{QStringLiteral("idm"), idm}}; }

}  // namespace

// The dialog computes cost + percentage x cost / 100: a cost of 200 and 25 % give 250. prixGros
// may be null; coutRevient and prixVente may not, and the fields given must live as long as the
// dialog, whose handlers keep plain pointers to them.
QDialog* _showPercentageDialog(QWidget* parent, Formulaire f, QLineEdit* coutRevient, QLineEdit* prixVente,
                               QLineEdit* prixGros, const QString& devise) {
  // A product saved without a currency is priced in the firm's.
  const QString deviseMontree =
      devise.trimmed().isEmpty() ? devisesEntreprise::deFirme() : devisesEntreprise::normaliser(devise);
  auto* d = new QDialog(parent);
  d->setObjectName(QStringLiteral("dialoguePourcentage"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  const QString titre =
      f == Formulaire::Ajout
          ? QStringLiteral("Ajouter un pourcentage pour générer le prix de vente à partir de coût de revient")
          : QStringLiteral("Ajouter un pourcentage pour générer le prix de vente");
  d->setWindowTitle(titre);
  d->setMinimumWidth(420);
  auto* l = disposition::colonne(d, {24, 20, 24, 16}, 10);
  l->addWidget(libelle::enveloppe(titre, d, "titre"));
  l->addWidget(libelle::enveloppe(QStringLiteral("Pourcentage (%)"), d));
  auto* champ = new QLineEdit(d);
  champ->setObjectName(QStringLiteral("champPourcentage"));
  champ->setAccessibleName(QStringLiteral("Pourcentage (%)"));
  champ->setPlaceholderText(QStringLiteral("%"));
  champ->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  l->addWidget(champ);
  auto* resultat = libelle::enveloppe({}, d, "accent");
  resultat->setObjectName(QStringLiteral("prixGenere"));
  resultat->hide();
  l->addWidget(resultat);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  auto* annuler =
      bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annulerPourcentage"));
  auto* confirmer =
      bouton::simple(QStringLiteral("Confirmer"), d, "primaire", QStringLiteral("confirmerPourcentage"));
  boutons->addWidget(annuler);
  boutons->addWidget(confirmer);
  l->addLayout(boutons);

  // Shared by the two handlers below, which run after this function has returned; a local double
  // would be gone by then.
  auto prix = std::make_shared<double>(0);
  QObject::connect(champ, &QLineEdit::textChanged, d, [=](const QString& t) {
    const auto pourcentage = lecteurNombre::lire(t);
    // Hides the result but leaves *prix at its former value, so the confirm handler has to check
    // the text again by itself.
    if (t.isEmpty() || !pourcentage) {
      resultat->hide();
      return;
    }
    // The cost is read at each change of the percentage. An empty or unreadable cost counts as 0
    // and gives a price of 0.
    const double pa = lecteurNombre::lire(coutRevient->text()).value_or(0);
    *prix = pa + *pourcentage * pa / 100;
    resultat->setText(QStringLiteral("Prix de vente généré: ") +
                      montants::formatMontant(*prix, deviseMontree));
    resultat->show();
  });
  QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  QObject::connect(confirmer, &QPushButton::clicked, d, [=] {
    // Both refusals return before accept(), so the dialog stays open with the message on the
    // field.
    if (champ->text().isEmpty()) {
      erreurChamp::montrer(champ, QStringLiteral("Veuillez entrer un pourcentage"));
      return;
    }
    // The edit form refuses a non-number too: its last price would be applied silently.
    if (!lecteurNombre::lire(champ->text())) {
      erreurChamp::montrer(champ, QStringLiteral("Veuillez entrer un nombre valide"));
      return;
    }
    // The fields get the number without a currency, unlike the result shown in the dialog.
    const QString texte = montants::formatFr(*prix);
    prixVente->setText(texte);
    if (prixGros) prixGros->setText(texte);
    d->accept();
  });
  clavier::actionPrincipale(d, confirmer);
  clavier::retour(d);
  clavier::premierFocus(d, champ);
  poserVoile(d);
  d->open();
  return d;
}

// Gives a firm without any unit of status 0 two of them, PIECES and KG, both with the container
// Cartons. A firm that has at least one is left as it is, so calling this again adds nothing. An
// error is logged and goes no further, so the caller can still read the list.
void _semerUnitesParDefaut(const QString& idm) {
  try {
    auto& db = DatabaseService::instance();
    const Rows r = db.rawQuery(
        QStringLiteral("SELECT COUNT(*) AS n FROM unite_mesure WHERE idm = ? AND status = 0"), {idm});
    if (!r.isEmpty() && r.first().value(QStringLiteral("n")).toInt() > 0) return;
    for (const char* u : {"PIECES", "KG"})
      db.insert(QStringLiteral("unite_mesure"),
                unitesMesure::ligne(QString::fromLatin1(u), QStringLiteral("Cartons"), idm), Conflit::Ignore);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("❌ Erreur unités par défaut: ") + QString::fromUtf8(e.what());
  }
}

// Returns an empty list on failure instead of throwing, so the caller can't tell an error from a
// firm without units. The online path neither reads nor seeds the local table.
QCoro::Task<Rows> unitesFirme(Formulaire f, bool enLigne, QString idm) {
  Rows unites;
  if (enLigne) {
    try {
      const QJsonObject rep =
          co_await CreationProduit::appelerLeServeur(QStringLiteral("get_unites"), champIdm(idm));
      // An answer without a "data" array makes this loop run zero times, which gives the same
      // empty list.
      for (const QJsonValue& v : rep.value(QStringLiteral("data")).toArray())
        unites.append(v.toObject().toVariantMap());
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("❌ Erreur get_unites: ") + QString::fromUtf8(e.what());
    }
    co_return unites;
  }
  // Seeding comes before the query so that the new units are already in the list returned; only
  // the add form does it.
  if (f == Formulaire::Ajout) _semerUnitesParDefaut(idm);
  try {
    unites = DatabaseService::instance().rawQuery(
        QStringLiteral("SELECT id, unite, contenant FROM unite_mesure WHERE idm = ? AND status = 0"), {idm});
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("❌ Erreur unités: ") + QString::fromUtf8(e.what());
  }
  co_return unites;
}

// With base set, the unit goes to cible and its container to second; otherwise cible alone gets
// the container. Choosing KG in Cartons thus fills "KG" and "Cartons" in the first case, just
// "Cartons" in the other. The rows are read while the cards are built, so the list need not
// outlive the call.
QDialog* feuilleUnites(QWidget* parent, const Rows& unites, QLineEdit* cible, QLineEdit* second, bool base) {
  auto* d = new QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog);
  d->setObjectName(QStringLiteral("feuilleUnites"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setAttribute(Qt::WA_StyledBackground);
  d->setProperty("role", "feuille");
  const QString titre =
      base ? QStringLiteral("Choisir l'unité de base") : QStringLiteral("Choisir le contenant");
  d->setWindowTitle(titre);
  auto* racine = disposition::colonne(d, {0, 8, 0, 16});
  auto* poignee = new QFrame(d);
  poignee->setFixedSize(44, 5);
  poignee->setProperty("role", "poignee");
  racine->addWidget(poignee, 0, Qt::AlignHCenter);
  auto* t = libelle::enveloppe(titre, d, "titre");
  t->setContentsMargins(20, 4, 20, 4);
  racine->addWidget(t);
  auto* defil = defilement::zone(d);
  auto* contenu = surface::fond(defil, "transparent");
  auto* l = disposition::colonne(contenu, {16, 4, 16, 4}, 8);
  // The form's fields may be destroyed while the sheet is open; a QPointer then turns null and the
  // write is skipped. A null second is accepted for the same reason.
  QPointer<QLineEdit> c1(cible), c2(second);
  for (const Row& u : unites) {
    const QString unite = u.value(QStringLiteral("unite")).toString();
    const QString contenant = u.value(QStringLiteral("contenant")).toString();
    // The lambda copies the two texts and the guarded pointers, since the row and this function's
    // locals are gone when a card is chosen.
    auto* carte = new CarteUnite(contenu, [=] {
      if (base) {
        if (c1) c1->setText(unite);
        if (c2) c2->setText(contenant);
      } else if (c1) {
        c1->setText(contenant);
      }
      d->accept();
    });
    auto* lc = disposition::colonne(carte, {16, 10, 16, 10}, 2);
    auto* titreCarte = libelle::enveloppe(base ? unite : contenant, carte);
    titreCarte->setObjectName(QStringLiteral("titreUniteChoix"));
    police::gras(titreCarte);
    lc->addWidget(titreCarte);
    lc->addWidget(libelle::enveloppe(
        base ? QStringLiteral("Contenant: ") + contenant : QStringLiteral("Unité: ") + unite, carte,
        "discret"));
    l->addWidget(carte);
  }
  // Takes up the height left over, so a few cards stay at the top instead of spreading out.
  l->addStretch();
  defil->setWidget(contenu);
  racine->addWidget(defil, 1);
  clavier::retour(d);
  // At most 640 wide and 8/10 of the window's height: a window of 1000 x 700 gives 640 x 560.
  // Without a parent the sheet keeps its default size and place.
  if (QWidget* fenetre = parent ? parent->window() : nullptr) {
    const int w = std::min(fenetre->width(), 640);
    const int h = fenetre->height() * 8 / 10;
    poserEnBas(d, fenetre, QSize(w, h));
  }
  poserVoile(d);
  d->open();
  return d;
}

// The plain pointers are wrapped before the wait, as the form may be closed while the units are on
// their way. Afterwards the screen and cible must still exist; second is optional, so it isn't
// tested.
QCoro::Task<> _showUniteMesureModal(QWidget* parent, Formulaire f, QLineEdit* cible, QLineEdit* second,
                                    bool base) {
  QPointer<QWidget> ecran(parent);
  QPointer<QLineEdit> c1(cible), c2(second);
  auto& p = PreferencesStore::instance();
  // An absent preference counts as "non", which selects the local database.
  const bool enLigne =
      p.texte(QStringLiteral("internet_only"), QStringLiteral("non")) == QLatin1String("oui");
  const Rows unites = co_await unitesFirme(f, enLigne, p.texte(QStringLiteral("idm")));
  if (!ecran || !c1) co_return;
  if (unites.isEmpty()) {
    // A failed online call opens nothing and says nothing.
    if (enLigne) co_return;
    // The add form and the other one report an empty list by different means, with different texts
    // and durations.
    if (f == Formulaire::Ajout)
      Avis::info(QStringLiteral("Aucune unité de mesure disponible"), 3000, ecran->window());
    else
      BarreMessage::montrer(ecran, QStringLiteral("Aucune unité disponible"), 4000);
    co_return;
  }
  feuilleUnites(ecran, unites, c1, c2, base);
}

// The text of the chosen entry replaces that of cible; typing in the search field narrows the
// list, which ignores case.
QDialog* _showCategoryModal(QWidget* parent, QLineEdit* cible, const QStringList& choix) {
  auto* d = new QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog);
  d->setObjectName(QStringLiteral("feuilleChoix"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setAttribute(Qt::WA_StyledBackground);
  d->setProperty("role", "feuille");
  auto* l = disposition::colonne(d, {16, 8, 16, 16});
  auto* poignee = new QFrame(d);
  poignee->setFixedSize(44, 5);
  poignee->setProperty("role", "poignee");
  l->addWidget(poignee, 0, Qt::AlignHCenter);
  auto* recherche = saisie::champ(d, QStringLiteral("rechercheChoix"), QStringLiteral("Rechercher"));
  recherche->setAccessibleName(QStringLiteral("Rechercher"));
  l->addWidget(recherche);
  auto* liste = new QListWidget(d);
  liste->setObjectName(QStringLiteral("listeChoix"));
  l->addWidget(liste, 1);
  // choix is captured by copy because the reference passed in may end long before the last key is
  // typed. Each change rebuilds the list from the full copy, so deleting letters brings entries
  // back.
  const auto filtrer = [liste, choix](const QString& t) {
    liste->clear();
    for (const QString& c : choix)
      if (c.contains(t, Qt::CaseInsensitive)) liste->addItem(c);
  };
  // Each string contains the empty one, so this first call lists all the choices.
  filtrer(QString());
  QObject::connect(recherche, &QLineEdit::textChanged, d, filtrer);
  QPointer<QLineEdit> champ(cible);
  // A null item or a vanished field writes nothing, but the sheet still closes.
  const auto choisir = [d, champ](QListWidgetItem* it) {
    if (champ && it) champ->setText(it->text());
    d->accept();
  };
  // A click arrives by itemClicked, Enter on the list by itemActivated. Where the platform
  // activates on a single click both run for the same item, and the second writes the same text.
  QObject::connect(liste, &QListWidget::itemClicked, d, choisir);
  QObject::connect(liste, &QListWidget::itemActivated, d, choisir);
  clavier::retour(d);
  clavier::premierFocus(d, recherche);
  if (QWidget* fenetre = parent ? parent->window() : nullptr) {
    const int w = std::min(fenetre->width(), 640);
    const int h = fenetre->height() * 9 / 10;
    poserEnBas(d, fenetre, QSize(w, h));
  }
  poserVoile(d);
  d->open();
  return d;
}

}  // namespace selecteursProduit

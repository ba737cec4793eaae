/*
 * Shows, for the chosen period, a card per hairdresser with the amounts due, paid and left, and
 * lets the user pay, look back at payments and cancel one. _loadData fills _dues from
 * situationSalon and calls dessiner, which rebuilds the page body from it. Payments and
 * cancellations go through the situationSalon functions of the same name, which write to the
 * database; _loadData must run after them for the cards to follow. The history dialog keeps its
 * own period and list, apart from those of the page.
 */
#include "secteurs/salon/situation_coiffeurs_screen.h"

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/devises_entreprise.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "secteurs/salon/cadre_salon.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/suivi_reception.h"

namespace situationCoiffeursScreen {
namespace {
namespace ss = situationSalon;
}  // namespace

namespace {
const QString kTache = QStringLiteral("Situation");

QLabel* gras(const QString& t, QWidget* parent) {
  auto* l = cadreSalon::libelle(t, nullptr, parent);
  police::gras(l);
  return l;
}
// For display; queries go through Periode::de, which uses the stored format.
QString jour(const QDate& d) { return d.toString(formatsDate::kJour); }
}  // namespace
}  // namespace situationCoiffeursScreen

SituationCoiffeursScreen::SituationCoiffeursScreen(QWidget* parent)
    : PagePeriodeSalon({QStringLiteral("SituationCoiffeursScreen"),
                        QStringLiteral("Situation"),
                        situationCoiffeursScreen::kTache,
                        {},
                        false},
                       parent) {
  // Pushed over the revenue screen: going back shows it again, and it reloads on showing.
  auto* retour = _barre->findChild<QToolButton*>(QStringLiteral("retour"));
  // Drops the handlers already attached to the button, which would otherwise run as well as the
  // one below.
  retour->disconnect();
  connect(retour, &QToolButton::clicked, this, [this] { Navigateur::de(this)->back(); });
  _loadData();
  // These are the four tables that dues reads; a table added to that computation belongs in this
  // list too.
  suiviReception::suivre(this,
                         {QStringLiteral("coiffeurs"), QStringLiteral("paiementcoiffeurs"),
                          QStringLiteral("services_salon"), QStringLiteral("ventes")},
                         [this] { return _loadData(); });
}

void SituationCoiffeursScreen::_loadData() {
  const PreferencesStore& p = PreferencesStore::instance();
  // An exception leaves _dues with its previous figures, and the body is redrawn either way.
  try {
    _dues =
        situationCoiffeursScreen::ss::dues(p.texte(QStringLiteral("idm")), p.texte(QStringLiteral("idsuc")),
                                           situationCoiffeursScreen::ss::Periode::de(_debut, _fin));
  } catch (const std::exception& e) {
    cadreSalon::message(this, QStringLiteral("Erreur: ") + texteErreur(e), true);
  }
  dessiner();
}

// Gives one line per currency, as amounts in different currencies are not added together. The
// widget has no parent yet: the caller must put it in a layout that belongs to one.
QWidget* SituationCoiffeursScreen::_buildDeviseRows(const monnaie::Sommes& m, const char* couleur) {
  auto* w = new QWidget;
  auto* l = disposition::colonne(w, {}, 2);
  QStringList lignes;
  for (const QString& d : m.devises()) lignes << montants::formatMontant(m.valeur(d), d);
  // With no amount at all, a zero in USD keeps the place from being blank.
  if (lignes.isEmpty()) lignes << situationCoiffeursScreen::ss::videFormate();
  for (const QString& t : lignes) {
    auto* v = situationCoiffeursScreen::gras(t, w);
    v->setAlignment(Qt::AlignRight);
    v->setStyleSheet(QStringLiteral("color:%1;").arg(QLatin1String(couleur)));
    l->addWidget(v);
  }
  return w;
}

void SituationCoiffeursScreen::dessiner() {
  QWidget* page = viderCorps();
  auto* periode = carte::cadre(page);
  auto* lp = new QVBoxLayout(periode);
  auto* bornes =
      situationCoiffeursScreen::gras(QStringLiteral("Période : ") + situationCoiffeursScreen::jour(_debut) +
                                         QStringLiteral(" - ") + situationCoiffeursScreen::jour(_fin),
                                     periode);
  bornes->setObjectName(QStringLiteral("periode"));
  lp->addWidget(bornes);
  _corps->addWidget(periode);
  for (const Row& c : _dues.coiffeurs) {
    const qint64 id = c.value(QStringLiteral("id")).toLongLong();
    // dues files each situation under the same local id; value() gives an empty Situation for an
    // id it lacks.
    const situationCoiffeursScreen::ss::Situation s = _dues.parId.value(id);
    auto* carte = carte::cadre(page, QStringLiteral("coiffeur") + QString::number(id));
    auto* lc = new QVBoxLayout(carte);
    auto* tete = new QHBoxLayout;
    tete->addWidget(cadreSalon::libelle(QStringLiteral("👤"), nullptr, carte));
    tete->addWidget(situationCoiffeursScreen::gras(c.value(QStringLiteral("nom")).toString(), carte), 1);
    auto* payer = bouton::simple(QStringLiteral("Payer"), carte, "succes", QStringLiteral("payer"));
    // The row is copied, since a reload replaces _dues.coiffeurs while a dialog may still be open.
    connect(payer, &QPushButton::clicked, this, [this, c] { _payerCoiffeur(c); });
    tete->addWidget(payer);
    auto* histo = bouton::outil(QStringLiteral("🕘"), QStringLiteral("Historique des paiements"), carte,
                                QStringLiteral("historique"));
    connect(histo, &QToolButton::clicked, this, [this, c] { _showHistoriquePaiements(c); });
    tete->addWidget(histo);
    lc->addLayout(tete);
    const auto detail = [&](const QString& libelle, const monnaie::Sommes& m, const char* nom,
                            const char* couleur) {
      auto* r = new QHBoxLayout;
      r->addWidget(cadreSalon::libelle(libelle, nullptr, carte), 1, Qt::AlignTop);
      QWidget* v = _buildDeviseRows(m, couleur);
      v->setObjectName(QLatin1String(nom));
      r->addWidget(v);
      // Adding r to the card's layout is what gives its widgets the card as parent.
      lc->addLayout(r);
    };
    detail(QStringLiteral("À payer :"), s.aPayer, "aPayer", "#e67e00");
    detail(QStringLiteral("Payé :"), s.paye, "paye", "#2e9d3f");
    detail(QStringLiteral("Reste :"), s.reste, "reste", "#d32f2f");
    _corps->addWidget(carte);
  }
  _corps->addStretch(1);
}

// The dialog closes only when the payment was written; after a refused amount or a failed write it
// stays open with what was typed.
void SituationCoiffeursScreen::_payerCoiffeur(const Row& coiffeur) {
  QVBoxLayout* l = nullptr;
  QDialog* d =
      cadreSalon::dialogue(this, QStringLiteral("dialoguePaiement"),
                           QStringLiteral("Payer ") + coiffeur.value(QStringLiteral("nom")).toString(), &l);
  QLineEdit* montant = cadreSalon::champ(l, d, QStringLiteral("Montant"), "montant");
  montant->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  l->addWidget(cadreSalon::libelle(QStringLiteral("Devise"), nullptr, d));
  auto* devise = new QComboBox(d);
  devise->setObjectName(QStringLiteral("devise"));
  devise->addItems(devisesEntreprise::toutes());
  devise->setCurrentText(devisesEntreprise::deFirme());
  l->addWidget(devise);
  QPushButton* ok = cadreSalon::boutons(d, l, QStringLiteral("Enregistrer"), "enregistrer");
  connect(ok, &QPushButton::clicked, d, [this, d, montant, devise, coiffeur] {
    if (_enregistrerPaiement(coiffeur, devise->currentText(), montant->text())) d->accept();
  });
  d->show();
}

// The amount is checked first, so that nothing is written for an unreadable text or an amount that
// is not above zero. The cards are reloaded here, after the write, to take the new payment into
// account.
bool SituationCoiffeursScreen::_enregistrerPaiement(const Row& coiffeur, const QString& devise,
                                                    const QString& texte) {
  const auto montant = situationCoiffeursScreen::ss::montantPaiement(texte);
  if (!montant) {
    cadreSalon::message(this, QStringLiteral("Montant invalide"), true);
    return false;
  }
  try {
    situationCoiffeursScreen::ss::_enregistrerPaiement(coiffeur, devise, *montant);
  } catch (const std::exception& e) {
    cadreSalon::message(this, QStringLiteral("Erreur: ") + texteErreur(e), true);
    return false;
  }
  cadreSalon::message(this, QStringLiteral("Paiement enregistré"));
  _loadData();
  return true;
}

// Unlike _enregistrerPaiement, this does not reload: the caller refreshes its own list and the
// cards.
bool SituationCoiffeursScreen::_supprimerPaiement(const QString& iu) {
  try {
    situationCoiffeursScreen::ss::_supprimerPaiement(iu);
  } catch (const std::exception& e) {
    cadreSalon::message(this, QStringLiteral("Erreur: ") + texteErreur(e), true);
    return false;
  }
  cadreSalon::message(this, QStringLiteral("Paiement supprimé"));
  return true;
}

// One function, refreshPaiements, redraws the list for the dialog's period. The opening, the
// refresh button, a new date and a cancelled payment go through it, so the date buttons and the
// rows stay in step.
void SituationCoiffeursScreen::_showHistoriquePaiements(const Row& coiffeur) {
  QVBoxLayout* l = nullptr;
  const QString nom = coiffeur.value(QStringLiteral("nom")).toString();
  QDialog* d = cadreSalon::dialogue(this, QStringLiteral("historiquePaiements"),
                                    QStringLiteral("Historique des paiements - ") + nom, &l);
  const QDate j = horloge::maintenant().date();
  // Shared, because the handlers read and change it after this method has returned. It starts at
  // the first of the month: opened on 17 March, it covers 1 to 17 March.
  auto bornes = std::make_shared<std::pair<QDate, QDate>>(QDate(j.year(), j.month(), 1), j);
  auto* dates = new QHBoxLayout;
  auto* debut = new QPushButton(d);
  debut->setObjectName(QStringLiteral("dateDebut"));
  auto* fin = new QPushButton(d);
  fin->setObjectName(QStringLiteral("dateFin"));
  auto* rafraichir = bouton::simple(QStringLiteral("⟳"), d, {}, QStringLiteral("rafraichir"));
  rafraichir->setToolTip(QStringLiteral("Actualiser"));
  dates->addWidget(debut, 1);
  dates->addWidget(fin, 1);
  dates->addWidget(rafraichir);
  l->addLayout(dates);
  auto* liste = new QWidget(d);
  liste->setObjectName(QStringLiteral("listePaiements"));
  auto* ll = disposition::colonne(liste, {});
  l->addWidget(liste, 1);
  const QString iuCoiffeur = coiffeur.value(QStringLiteral("iu")).toString();
  // Created empty and filled below, so that the body can refer to the function itself. A strong
  // pointer stored inside it would form a cycle that is never freed.
  auto refreshPaiements = std::make_shared<std::function<void()>>();
  // The list's own buttons reach it weakly: the dialog's connections keep it alive.
  const std::weak_ptr<std::function<void()>> faible = refreshPaiements;
  *refreshPaiements = [=, this] {
    debut->setText(QStringLiteral("Date début\n") + situationCoiffeursScreen::jour(bornes->first));
    fin->setText(QStringLiteral("Date fin\n") + situationCoiffeursScreen::jour(bornes->second));
    // takeAt hands over the item, but the item does not own its widget, so both are deleted. The
    // closing stretch has no widget, and deleting null does nothing.
    while (QLayoutItem* i = ll->takeAt(0)) {
      delete i->widget();
      delete i;
    }
    // Stays empty when the read fails, so the empty-list text follows the error message.
    Rows r;
    try {
      r = situationCoiffeursScreen::ss::paiements(
          iuCoiffeur, situationCoiffeursScreen::ss::Periode::de(bornes->first, bornes->second));
    } catch (const std::exception& e) {
      cadreSalon::message(this, QStringLiteral("Erreur: ") + texteErreur(e), true);
    }
    if (r.isEmpty()) {
      auto* vide = cadreSalon::libelle(QStringLiteral("Aucun paiement trouvé"), "discret", liste);
      vide->setObjectName(QStringLiteral("aucunPaiement"));
      ll->addWidget(vide);
    }
    for (const Row& p : r) {
      auto* ligne = carte::cadre(liste);
      auto* lr = new QHBoxLayout(ligne);
      auto* textes = new QVBoxLayout;
      textes->addWidget(
          situationCoiffeursScreen::gras(situationCoiffeursScreen::ss::montantHistorique(p), ligne));
      textes->addWidget(cadreSalon::libelle(
          QStringLiteral("Date: ") + p.value(QStringLiteral("date_paiement")).toString(), "discret", ligne));
      lr->addLayout(textes, 1);
      auto* suppr = bouton::simple(QStringLiteral("🗑"), ligne, "danger", QStringLiteral("supprimer"));
      // This key identifies the payment in both tables its cancellation touches.
      const QString iu = p.value(QStringLiteral("iu")).toString();
      connect(suppr, &QPushButton::clicked, d, [=, this] {
        QVBoxLayout* lq = nullptr;
        QDialog* q =
            cadreSalon::dialogue(d, QStringLiteral("confirmerSuppression"), QStringLiteral("Supprimer"), &lq);
        lq->addWidget(
            cadreSalon::libelle(QStringLiteral("Voulez-vous vraiment supprimer ce paiement ?"), nullptr, q));
        QPushButton* oui = cadreSalon::boutons(q, lq, QStringLiteral("Supprimer"), "supprimer", "danger");
        // Tied to the question q and not to the row, since the refresh deletes the row and its
        // button.
        connect(oui, &QPushButton::clicked, q, [=, this] {
          q->accept();
          if (_supprimerPaiement(iu)) {
            // lock() gives null once the payments dialog is gone; the cards are reloaded in either
            // case.
            if (const auto f = faible.lock()) (*f)();
            _loadData();
          }
        });
        q->show();
      });
      lr->addWidget(suppr);
      ll->addWidget(ligne);
    }
    ll->addStretch(1);
  };
  // Builds the click handler of either bound: true for the start date, false for the end date.
  const auto choisirDate = [=, this](bool premier) {
    return [=, this] {
      QPointer<QDialog> garde(d);
      // What the coroutine needs is passed as parameters, because these are copied into its frame,
      // while the captures of a temporary lambda would be gone after the first suspension.
      lancerTache(
          [](QPointer<QDialog> g, QWidget* parent, std::shared_ptr<std::pair<QDate, QDate>> b, bool p,
             std::shared_ptr<std::function<void()>> f) -> QCoro::Task<> {
            const auto choix = co_await dialogueDate::choisir(
                parent, p ? QStringLiteral("Date début") : QStringLiteral("Date fin"),
                p ? b->first : b->second, QDate(2020, 1, 1), horloge::maintenant().date());
            // The dialog may have been closed while the date was being picked; then, or when no
            // date was chosen, the period stays as it was.
            if (!g || !choix) co_return;
            (p ? b->first : b->second) = *choix;
            (*f)();
          }(garde, d, bornes, premier, refreshPaiements),
          situationCoiffeursScreen::kTache);
    };
  };
  connect(debut, &QPushButton::clicked, d, choisirDate(true));
  connect(fin, &QPushButton::clicked, d, choisirDate(false));
  connect(rafraichir, &QPushButton::clicked, d, [refreshPaiements] { (*refreshPaiements)(); });
  (*refreshPaiements)();
  d->resize(400, 480);
  d->show();
}

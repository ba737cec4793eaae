// The payment sheet of the labels screen and the recording of a payment, on either path.
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "clients/feuilles_clients.h"
#include "core/conversion_devise.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/taches.h"
#include "paiements/action_paiement_mobile.h"
#include "paiements/paiement_mobile_screen.h"
#include "secteurs/taxes/libelles_taxes_donnees.h"
#include "secteurs/taxes/libelles_taxes_screen.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/bouton_occupe.h"
#include "ui/clavier.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/voile.h"

namespace libellesTaxesPaiement {
namespace {
const QString kTache = QStringLiteral("Paiement taxe");

// What the sheet holds while it is open.
struct Saisie {
  // Stays empty until a suggestion is clicked; the payment is then recorded without a taxpayer.
  ContribuableChoisi contribuable;
  QString mode;
  quint64 recherche = 0;  // the latest search: older answers are dropped
};

// Empty parts are left out with their punctuation: code "C12" and no telephone give the name
// followed by " (C12)" and nothing more.
QString resumeContribuable(const ContribuableChoisi& c) {
  QString t = QStringLiteral("👤  ") + c.nom;
  if (!c.code.isEmpty()) t += QStringLiteral(" (") + c.code + QLatin1Char(')');
  if (!c.telephone.isEmpty()) t += QStringLiteral(" • ") + c.telephone;
  return t;
}

// The sheet rises from the bottom, 82 % of the window's height.
void montrerFeuille(QDialog* f, QWidget* ecran) {
  feuillesClients::montrer(f, ecran);
  if (QWidget* fen = ecran->window()) {
    // In a window of 1000 x 800 the sheet is 600 wide and 656 high, placed 200 from the left and
    // 144 from the top, so its foot meets the window's. mapToGlobal is needed because a dialog is
    // placed in screen coordinates.
    const int largeur = std::min(fen->width(), 600);
    const int hauteur = fen->height() * 82 / 100;
    f->setGeometry(QRect(fen->mapToGlobal(QPoint((fen->width() - largeur) / 2, fen->height() - hauteur)),
                         QSize(largeur, hauteur)));
  }
}
}  // namespace
}  // namespace libellesTaxesPaiement

// Builds the sheet, wires the taxpayer search and passes the choices to _processPayment. The
// lambdas share one Saisie through a shared_ptr, which also keeps it alive for a search that
// outlasts the sheet. The connections take the dialog as their context, so they end with it.
void LibellesTaxesScreen::_showPaymentSheet(const Row& l) {
  auto saisie = std::make_shared<libellesTaxesPaiement::Saisie>();
  // Matches the combo below, which starts on index 0; "Cash" stands in when no mode has been
  // loaded.
  saisie->mode = _modes.isEmpty() ? QStringLiteral("Cash") : _modes.first();
  QVBoxLayout* corps = nullptr;
  QDialog* f = feuillesClients::feuille(this, QStringLiteral("feuillePaiement"), &corps);
  QWidget* p = corps->parentWidget();
  corps->setSpacing(10);
  const QString service = enTexte::champ(l, "nom_service");
  if (!service.isEmpty()) {
    auto* puce = libelle::simple(service, p);
    puce->setObjectName(QStringLiteral("puceService"));
    puce->setStyleSheet(
        QStringLiteral("background: rgba(90, 130, 220, 0.22); border-radius: 8px; padding: 3px 10px;"));
    corps->addWidget(puce, 0, Qt::AlignLeft);
  }
  auto* titre = libelle::simple(enTexte::champ(l, "libelle"), p);
  titre->setObjectName(QStringLiteral("libellePaiement"));
  titre->setWordWrap(true);
  QFont ft = titre->font();
  ft.setBold(true);
  ft.setPixelSize(20);
  titre->setFont(ft);
  corps->addWidget(titre);
  auto* montant = libelle::simple(
      libellesTaxes::montantAffiche(l.value(QStringLiteral("montant")), l.value(QStringLiteral("devise"))),
      p);
  montant->setObjectName(QStringLiteral("montantPaiement"));
  montant->setAlignment(Qt::AlignCenter);
  montant->setStyleSheet(
      QStringLiteral("background: #2e7d32; color: white; border-radius: 10px; padding: 12px; "
                     "font-size: 22px; font-weight: bold;"));
  corps->addWidget(montant);
  auto* regle = new QFrame(p);
  regle->setFrameShape(QFrame::HLine);
  corps->addWidget(regle);

  corps->addWidget(libelle::simple(QStringLiteral("Contribuable (optionnel)"), p));
  auto* champ = new QLineEdit(p);
  champ->setObjectName(QStringLiteral("contribuable"));
  champ->setAccessibleName(QStringLiteral("Contribuable (optionnel)"));
  champ->setPlaceholderText(QStringLiteral("Code, nom ou téléphone..."));
  corps->addWidget(champ);
  auto* suggestions = new QListWidget(p);
  suggestions->setObjectName(QStringLiteral("suggestionsContribuables"));
  suggestions->setMaximumHeight(180);
  suggestions->hide();
  corps->addWidget(suggestions);
  auto* choisi = libelle::simple(QString(), p, "encadre");
  choisi->setObjectName(QStringLiteral("contribuableChoisi"));
  choisi->hide();
  corps->addWidget(choisi);

  corps->addWidget(libelle::simple(QStringLiteral("Mode de paiement"), p));
  auto* mode = new QComboBox(p);
  mode->setObjectName(QStringLiteral("modePaiement"));
  mode->setAccessibleName(QStringLiteral("Mode de paiement"));
  mode->addItems(_modes);
  mode->setCurrentIndex(0);
  // activated follows the user's choices, not changes made by code, so the starting mode has to be
  // set by hand above.
  connect(mode, &QComboBox::activated, f, [saisie, mode](int i) { saisie->mode = mode->itemText(i); });
  corps->addWidget(mode);
  corps->addStretch(1);
  auto* bouton = bouton::regle(new BoutonOccupe(QStringLiteral("✔  Enregistrer le paiement"), p), "succes",
                               QStringLiteral("enregistrerPaiement"), 46);
  // A sheet opened during a run starts with its button busy. Keeping the button in _boutonPaiement
  // lets setOccupe update it afterwards.
  bouton->setOccupe(_occupe);
  _boutonPaiement = bouton;
  corps->addWidget(bouton);

  QPointer<LibellesTaxesScreen> self(this);
  QPointer<QDialog> feuille(f);
  connect(champ, &QLineEdit::textChanged, f, [self, saisie, suggestions](const QString& texte) {
    // Counted before the length test, so that shortening the text also outdates a search still
    // waiting. Typing "abc" makes requests 1, 2 and 3: if the answer to "ab" comes after the one
    // to "abc", its 2 no longer equals 3 and it is dropped.
    const quint64 demande = ++saisie->recherche;
    if (texte.size() < 2) {
      suggestions->clear();
      suggestions->hide();
      return;
    }
    QPointer<QListWidget> liste(suggestions);
    // This lambda captures nothing on purpose. A coroutine reaches captures through the closure, a
    // temporary that dies with this statement, whereas its parameters are copied into its own
    // frame and last through the wait.
    lancerTache(
        [](QPointer<LibellesTaxesScreen> ecran, std::shared_ptr<libellesTaxesPaiement::Saisie> s,
           QPointer<QListWidget> l, QString t, quint64 n) -> QCoro::Task<> {
          if (!ecran) co_return;
          const Rows trouves = co_await ecran->_searchContribuable(t);
          // After the wait the list may be destroyed, or a newer text or a choice may have raised
          // the counter. The counter can still be read, as s shares its ownership.
          if (!l || n != s->recherche) co_return;
          l->clear();
          for (const Row& r : trouves) {
            auto* item =
                new QListWidgetItem(QStringLiteral("👤  ") + enTexte::champ(r, "nom_contribuable") +
                                    QStringLiteral("\n      ") + enTexte::champ(r, "code_contribuable") +
                                    QStringLiteral(" • ") + enTexte::champ(r, "telephone"));
            // The whole row goes with the item, so the click reads the taxpayer from data and not
            // from the displayed text.
            item->setData(Qt::UserRole, r);
            l->addItem(item);
          }
          l->setVisible(!trouves.isEmpty());
        }(self, saisie, liste, texte, demande),
        libellesTaxesPaiement::kTache);
  });
  connect(suggestions, &QListWidget::itemClicked, f,
          [saisie, champ, suggestions, choisi](QListWidgetItem* item) {
            // Copied out first, because clear() below deletes the item.
            const Row r = item->data(Qt::UserRole).toMap();
            saisie->contribuable = {enTexte::champ(r, "code_contribuable"),
                                    enTexte::champ(r, "nom_contribuable"), enTexte::champ(r, "telephone")};
            // Outdates a search still running, whose answer would otherwise reopen the list after
            // the choice.
            ++saisie->recherche;
            {
              // Without the blocker setText would emit textChanged and start a search for the name
              // just chosen.
              const QSignalBlocker bloque(champ);
              champ->setText(saisie->contribuable.nom);
            }
            suggestions->clear();
            suggestions->hide();
            choisi->setText(libellesTaxesPaiement::resumeContribuable(saisie->contribuable));
            choisi->setVisible(!saisie->contribuable.nom.isEmpty());
          });
  // saisie is read at the click, so the latest mode and taxpayer count, while the label row is the
  // copy taken when the sheet opened.
  connect(bouton, &QPushButton::clicked, f, [self, feuille, l, saisie] {
    if (self)
      lancerTache(self->_processPayment(feuille, l, saisie->mode, saisie->contribuable),
                  libellesTaxesPaiement::kTache);
  });
  clavier::premierFocus(f, champ);
  poserVoile(f);
  libellesTaxesPaiement::montrerFeuille(f, this);
}

QCoro::Task<Rows> LibellesTaxesScreen::_searchContribuable(QString texte) {
  co_return co_await paiementTaxes::chercherContribuables(_ctx, texte);
}

// Draws one iu for the payment and hands it down whichever path is taken. The mobile path returns
// as soon as its screen is asked for, with nothing recorded yet; the direct path is awaited until
// the row is stored.
QCoro::Task<> LibellesTaxesScreen::_processPayment(QPointer<QDialog> feuille, Row libelle, QString mode,
                                                   ContribuableChoisi contribuable) {
  // _occupe is shared with saving, import and export, so a payment does not start during any of
  // them, and a second click during a direct payment does nothing.
  if (_occupe) co_return;
  const QString iu = taxesDonnees::nouvelIu();
  if (paiementTaxes::estModeMobile(mode)) {
    payerMobile(feuille, libelle, mode, contribuable, iu);
    co_return;
  }
  co_await payerDirect(feuille, libelle, mode, contribuable, iu);
}

// Records the label's own amount and currency. On success the sheet closes and the receipt opens
// on the very row that was stored; on failure the sheet stays open with its choices, ready for
// another try.
QCoro::Task<> LibellesTaxesScreen::payerDirect(QPointer<QDialog> feuille, Row libelle, QString mode,
                                               ContribuableChoisi c, QString iu) {
  QPointer<LibellesTaxesScreen> self(this);
  setOccupe(true);
  try {
    // Built inside the try so that a failure here is told as well, and before the wait, while the
    // screen's context and collector can still be read.
    const Row ligne =
        paiementTaxes::ligne(libelle, libellesTaxes::montantDe(libelle.value(QStringLiteral("montant"))),
                             libellesTaxes::deviseDe(libelle.value(QStringLiteral("devise"))), mode, c, iu,
                             _ctx, _collecteur, horloge::maintenant());
    co_await paiementTaxes::enregistrer(_ctx, ligne);
    // The payment is stored by now; a screen that has gone merely means that no receipt is opened.
    if (!self) co_return;
    if (feuille) feuille->close();
    ouvrirRecu(ligne);
  } catch (const std::exception& e) {
    if (!self) co_return;
    Avis::erreur(QStringLiteral("Erreur: ") + texteErreur(e), Avis::kDureeCourteMs, window());
  }
  setOccupe(false);
}

// Hands the payment to the mobile screen together with a callback that records it. The callback
// leaves the stored row in recu, and the pageChangee connection picks it up from there when this
// screen is shown again, which is how the receipt gets opened.
void LibellesTaxesScreen::payerMobile(QPointer<QDialog> feuille, const Row& libelle, const QString& mode,
                                      const ContribuableChoisi& c, const QString& iu) {
  if (feuille) feuille->close();
  Navigateur* nav = Navigateur::de(this);
  if (!nav) return;
  const QString devise = libellesTaxes::deviseDe(libelle.value(QStringLiteral("devise")));
  QPointer<LibellesTaxesScreen> self(this);
  // The row that the payment screen's confirmation stored, opened once that screen is gone.
  auto recu = std::make_shared<std::optional<Row>>();
  // Copied because the callback may run after this screen is destroyed and must still be able to
  // record the payment.
  const ContexteTaxes ctx = _ctx;
  const Collecteur qui = _collecteur;
  // Runs again, with the same iu, when the payment screen's "Finaliser à nouveau" asks: one row.
  const ActionPaiementMobile action = [self, recu, libelle, mode, c, iu, devise, ctx, qui](
                                          double envoye, QString deviseEnvoyee) -> QCoro::Task<bool> {
    // The row is written in the label's currency, so an amount sent in another one is converted
    // before the row is built.
    const double montant =
        conversionDevise::paiementMobile(envoye, deviseEnvoyee, devise, PaiementMobileScreen::taux());
    if (self) self->setOccupe(true);
    bool fait = false;
    try {
      // Each run builds the row again with its own time and amount; the iu is the part that stays
      // the same.
      const Row ligne =
          paiementTaxes::ligne(libelle, montant, devise, mode, c, iu, ctx, qui, horloge::maintenant());
      co_await paiementTaxes::enregistrer(ctx, ligne);
      *recu = ligne;
      fait = true;
    } catch (const std::exception& e) {
      if (self)
        Avis::erreur(QStringLiteral("Erreur: ") + texteErreur(e), Avis::kDureeCourteMs, self->window());
    }
    if (self) self->setOccupe(false);
    // The exception stops here, so this value is how the payment screen learns whether the row was
    // stored.
    co_return fait;
  };
  // The handle is shared because the lambda that must break the connection is created before
  // connect has returned it.
  auto lien = std::make_shared<QMetaObject::Connection>();
  *lien = connect(nav, &Navigateur::pageChangee, this, [this, recu, lien](QWidget* page) {
    // Other pages are passed over, so the connection lasts until the return to this one and is
    // then cut: one payment opens at most one receipt.
    if (page != this) return;
    disconnect(*lien);
    // Still empty when the user comes back without a recorded payment.
    if (!*recu) return;
    const Row ligne = **recu;
    // After the navigator has finished taking the payment screen away.
    QTimer::singleShot(0, this, [this, ligne] { ouvrirRecu(ligne); });
  });
  QVariantMap args{
      {QStringLiteral("modePaiement"), mode},
      {QStringLiteral("nomClient"), c.nom.isEmpty() ? QStringLiteral("Contribuable") : c.nom},
      {QStringLiteral("telephone"), c.telephone},
      {QStringLiteral("montant"), libellesTaxes::montantDe(libelle.value(QStringLiteral("montant")))},
      {QStringLiteral("devise"), devise},
      {QStringLiteral("libelle"), enTexte::champ(libelle, "libelle")}};
  // The reader must ask the QVariant for this same type, ActionPaiementMobile, to get the callback
  // back.
  args.insert(QStringLiteral("onFinalize"), QVariant::fromValue(action));
  nav->push(QStringLiteral("PaiementMobileAbonne"), args);
}

// Without a navigator nothing opens; both callers have stored the payment before they come here.
void LibellesTaxesScreen::ouvrirRecu(const Row& ligne) {
  if (Navigateur* nav = Navigateur::de(this))
    nav->push(QStringLiteral("ImprimerRecuTaxesScreen"), {{QStringLiteral("operation"), ligne}});
}

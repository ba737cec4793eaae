/*
 * Runs two tasks for a tenant's screen: collecting one instalment of a month's rent, and marking
 * past months as paid. Each builds a sheet, awaits it, reads its fields, deletes it, writes
 * through a HotelService of its own, then reloads the screen. The collect sheet's widgets and
 * derived amounts sit in a Feuille that the coroutine owns and the sheet's handlers hold weakly.
 * For the second task, a shared list of Mois links the coroutine to the check boxes. The functions
 * at the end start the tasks from ordinary code.
 */
#include "secteurs/hotel/encaissement_loyer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "core/bordereau.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/libelles_codes.h"
#include "core/montants.h"
#include "core/reglement_du.h"
#include "core/taches.h"
#include "secteurs/hotel/elements_hotel.h"
#include "secteurs/hotel/hotel_calculs.h"
#include "secteurs/hotel/hotel_locataire_detail_screen.h"
#include "secteurs/hotel/hotel_loyers_mois.h"
#include "secteurs/hotel/saisie_locataires.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/champ_bordereau.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/police.h"
#include "ui/surface.h"

namespace encaissementLoyer {
namespace {
// Both launches, collecting and regularising, pass this same task name.
const QString kTache = QStringLiteral("Encaissement loyer");

// The month's instalments as stored; anything unreadable is none.
QVariantList tranches(const Row& mois) {
  const QVariant v = mois.value(QStringLiteral("paiements_json"));
  const QString t = v.isValid() && !v.isNull() ? enTexte::valeur(v) : QStringLiteral("[]");
  // A parse error gives a null document and a JSON object is not an array, so both end as an empty
  // list. The entries themselves are not checked here: maj deals with those that are not objects.
  const QJsonDocument d = QJsonDocument::fromJson(t.toUtf8());
  return d.isArray() ? d.array().toVariantList() : QVariantList();
}

QPushButton* boutonAction(const QString& texte, const char* nom, const char* role, QWidget* parent) {
  auto* b = bouton::simple(texte, parent, role, QString::fromLatin1(nom));
  // The main button of a sheet is 44 px high, the secondary ones 32.
  b->setMinimumHeight(role == QLatin1String("primaire") ? 44 : 32);
  return b;
}

QLineEdit* champ(const QString& texte, const char* nom, QWidget* parent, bool montant = true) {
  auto* c = new QLineEdit(texte, parent);
  c->setObjectName(QString::fromLatin1(nom));
  // The hint only chooses the on-screen keyboard and filters nothing, so the text can still be
  // anything and valider has to check it.
  if (montant) c->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  return c;
}

// The collect sheet's fields and what it derives from them at each change.
struct Feuille {
  // A plain pointer to a sheet owned by the window: this state can outlive it, so the coroutine
  // tests its own QPointer before reading the fields.
  QDialog* d = nullptr;
  // The rent rows as they stood when the sheet opened; a reload of the screen meanwhile does not
  // change them.
  Rows loyers;
  QString devise;
  QLineEdit* periode = nullptr;
  QLineEdit* du = nullptr;
  QLineEdit* versement = nullptr;
  QLineEdit* deduction = nullptr;
  QPushButton* solder = nullptr;
  QLabel* dejaPaye = nullptr;
  QLabel* resteAvant = nullptr;
  QLabel* resteApres = nullptr;
  QLabel* erreur = nullptr;
  QComboBox* mode = nullptr;
  ChampBordereau* bordereau = nullptr;
  QWidget* blocTranches = nullptr;
  QVBoxLayout* tranches = nullptr;
  // What the typed month still owes before this payment. It is set by maj, then read by valider
  // and by the settle button, so maj must run after each change of the period or the amount due.
  double reste = 0;

  void maj();
  bool valider();
};

// Works everything out again from the fields. With 50000 due, 20000 already paid and 20000 typed,
// 30000 is owed before the payment and 10000 after it. An amount paid above the amount due shows
// 0, not a negative rest.
void Feuille::maj() {
  const Row m = encaissementLoyer::_loyerDe(loyers, periode->text().trimmed());
  const double p = lecteurNombre::champ(m, "montant_paye");
  const double dd = saisieLocataires::montantAffiche(du->text());
  const double v = saisieLocataires::montantAffiche(versement->text());
  reste = std::max(0.0, dd - p);
  const QString suffixe = devise;
  dejaPaye->setText(montants::formatMontant(p, suffixe));
  resteAvant->setText(montants::formatMontant(reste, suffixe));
  resteApres->setText(montants::formatMontant(std::max(0.0, dd - p - v), suffixe));
  solder->setText(QStringLiteral("Solder le reste (") + montants::formatFr(reste) + QLatin1Char(')'));
  // Compared through centimes rather than as a raw double, as in estPaye and libelleStatut.
  solder->setEnabled(montants::centimes(reste) > 0);

  // Gone at once: the list is redrawn at each keystroke.
  while (QLayoutItem* it = tranches->takeAt(0)) {
    // Immediate deletion is possible because maj is set off by the entry fields, which are outside
    // this list: no widget deleted here is the sender of the running signal.
    delete it->widget();
    delete it;
  }
  // The namespace is spelled out because the member called tranches, a layout, hides the function
  // inside this struct.
  const QVariantList liste = encaissementLoyer::tranches(m);
  blocTranches->setVisible(!liste.isEmpty());
  if (!liste.isEmpty()) {
    auto* titre = elementsHotel::texte(
        QStringLiteral("Tranches déjà versées (") + QString::number(liste.size()) + QLatin1Char(')'),
        "titreTranches", blocTranches);
    police::gras(titre);
    tranches->addWidget(titre);
    // Walks the stored list backwards, so the instalment added last comes first.
    for (auto it = liste.crbegin(); it != liste.crend(); ++it) {
      // An entry that is not an object still gets a line, with 0 and no date, so the number of
      // lines agrees with the count in the title.
      const bool objet = it->typeId() == QMetaType::QVariantMap;
      const QVariantMap t = it->toMap();
      auto* ligne = surface::fond(blocTranches, "transparent", QStringLiteral("ligneTranche"));
      auto* h = disposition::ligne(ligne, {});
      h->addWidget(
          elementsHotel::texte(
              QStringLiteral("• ") +
                  montants::formatMontant(
                      objet ? hotelCalculs::nombre(t.value(QStringLiteral("montant"))) : 0.0, suffixe),
              "montantTranche", ligne),
          1);
      auto* date = elementsHotel::texte(
          objet ? HotelService::fmtDateConso(t.value(QStringLiteral("date"))) : QString(), "dateTranche",
          ligne, "discret");
      date->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      h->addWidget(date);
      tranches->addWidget(ligne);
    }
  }
  // The instalment lines come and go with the month typed, so the sheet's size is looked at again
  // after each pass.
  saisieLocataires::ajuster(d);
}

// Stops at the first refusal, in the order period, amount due, payment, deduction, then excess
// over the rest. An empty period refuses without any message.
bool Feuille::valider() {
  const QString p = periode->text().trimmed();
  if (p.isEmpty()) {
    erreur->hide();
    return false;
  }
  QString message;
  // A typo would book money on a month the unpaid-month rule never reads.
  if (!saisieLocataires::periodeValide(p)) message = QStringLiteral("Période invalide (AAAA-MM)");
  // The test on message keeps the first refusal: a later field cannot overwrite it.
  for (const auto& [c, nom] :
       {std::pair{du, QStringLiteral("Montant dû")}, std::pair{versement, QStringLiteral("Ce versement")},
        std::pair{deduction, QStringLiteral("Déduction")}})
    if (message.isEmpty()) message = saisieLocataires::montant(c->text(), nom).refus;
  // The month takes no more than it still owes: the sheet stays open with what was typed.
  if (message.isEmpty()) try {
      // Runs last, once the texts are known to be readable amounts, and compares with the rest
      // that maj left. With 50000 due and 30000 paid, the rest is 20000 and a payment of 25000 is
      // refused. The refusal arrives as an exception whose text becomes the sheet's message.
      reglementDu::verifier(saisieLocataires::montantAffiche(versement->text()), reste, devise,
                            reglementDu::Exces::refuse, QStringLiteral("Ce versement"));
    } catch (const ErreurMeruva& e) {
      message = e.message();
    }
  erreur->setText(message);
  erreur->setVisible(!message.isEmpty());
  return message.isEmpty();
}

// Builds the sheet, opens it and returns its state at once, without waiting for an answer. The
// window owns the widgets; the caller must keep the returned pointer for as long as it needs the
// fields, since the handlers do nothing once it is released.
std::shared_ptr<Feuille> feuille(HotelLocataireDetailScreen* ecran) {
  auto f = std::make_shared<Feuille>();
  f->loyers = ecran->loyers();
  f->devise = ecran->_devise();
  QVBoxLayout* bas = nullptr;
  QDialog* d = elementsHotel::feuille(ecran, QStringLiteral("feuilleEncaisserLoyer"),
                                      QStringLiteral("Encaisser un loyer (par tranche)"), &bas);
  f->d = d;
  QVBoxLayout* l = saisieLocataires::corps(d, bas);
  auto* aide = elementsHotel::texte(
      QStringLiteral(
          "Vous pouvez encaisser en plusieurs fois sur le même mois : saisissez le montant de CE "
          "versement. Chaque tranche est conservée dans l'historique. (Situation initiale : période "
          "passée + versement déjà reçu, 0 si impayé.)"),
      "aideEncaissement", d, "petit");
  l->addWidget(aide);
  // The current month is proposed as a key in the form the stored periods use, so the rows of that
  // month are found at once.
  f->periode = encaissementLoyer::champ(horloge::maintenant().toString(formatsDate::kMoisCle), "champPeriode",
                                        d, false);
  l->addWidget(elementsHotel::avecLibelle(QStringLiteral("Période (AAAA-MM) *"), f->periode, d));
  // The same text fills the amount due and the payment: the monthly rent in full. If 20000 of
  // 50000 is already paid, the payment starts at 50000, above the rest of 30000, and the settle
  // button brings it down to that rest.
  const QString du = montants::formatFr(ecran->_loyerMensuel());
  f->du = encaissementLoyer::champ(du, "champDu", d);
  f->versement = encaissementLoyer::champ(du, "champVersement", d);
  auto* rangee = new QHBoxLayout;
  rangee->addWidget(elementsHotel::avecLibelle(QStringLiteral("Montant dû (mois)"), f->du, d), 1);
  rangee->addWidget(elementsHotel::avecLibelle(QStringLiteral("Ce versement"), f->versement, d), 1);
  l->addLayout(rangee);
  f->solder = boutonAction(QString(), "boutonSolderReste", "lien", d);
  l->addWidget(f->solder, 0, Qt::AlignRight);

  auto* recap = carte::cadre(d, QStringLiteral("recapEncaissement"));
  auto* lr = disposition::colonne(recap, {12, 8, 12, 8}, 4);
  lr->addWidget(encaissementLoyer::_ligneRecap(QStringLiteral("Déjà payé ce mois"), &f->dejaPaye,
                                               "recapDejaPaye", recap));
  lr->addWidget(encaissementLoyer::_ligneRecap(QStringLiteral("Reste avant ce versement"), &f->resteAvant,
                                               "recapResteAvant", recap));
  lr->addWidget(encaissementLoyer::_ligneRecap(QStringLiteral("Reste après ce versement"), &f->resteApres,
                                               "recapResteApres", recap, true));
  l->addWidget(recap);

  f->deduction = encaissementLoyer::champ(QStringLiteral("0"), "champDeduction", d);
  l->addWidget(
      elementsHotel::avecLibelle(QStringLiteral("Déduire de la garantie (retard)"), f->deduction, d));
  l->addWidget(elementsHotel::texte(
      QStringLiteral("Solde garantie actuel : ") + montants::formatMontant(ecran->solde(), f->devise),
      "soldeGarantieActuel", d, "discret"));

  const QStringList modes = ecran->modesPaiement();
  f->mode = new QComboBox(d);
  f->mode->setObjectName(QStringLiteral("choixMode"));
  f->mode->addItems(modes);
  // indexOf gives -1 when "Cash" is not among the modes, and the floor at 0 then picks the first
  // one.
  f->mode->setCurrentIndex(std::max(0, int(modes.indexOf(QStringLiteral("Cash")))));
  l->addWidget(elementsHotel::avecLibelle(QStringLiteral("Mode de paiement (entrée caisse)"), f->mode, d));
  f->bordereau = new ChampBordereau(true, true, d);
  f->bordereau->setObjectName(QStringLiteral("champBordereau"));
  // Set by hand for the initial mode: the signal is connected further down and only reports later
  // changes.
  f->bordereau->setMode(f->mode->currentText());
  l->addWidget(f->bordereau);

  f->blocTranches = surface::fond(d, "transparent");
  f->tranches = disposition::colonne(f->blocTranches, {0, 4, 0, 0}, 4);
  l->addWidget(f->blocTranches);

  f->erreur = elementsHotel::texte(QString(), "erreurEncaissement", d, "erreur");
  f->erreur->hide();
  // The error and the save button go into the outer column, not into the body that holds the
  // fields.
  bas->addWidget(f->erreur);
  auto* enregistrer =
      boutonAction(QStringLiteral("Enregistrer ce versement"), "boutonEnregistrerVersement", "primaire", d);
  bas->addWidget(enregistrer);

  // The handlers hold the sheet's state weakly: the sheet owns them, the coroutine owns the state.
  std::weak_ptr<Feuille> w = f;
  const auto maj = [w] {
    if (auto s = w.lock()) s->maj();
  };
  // The deduction is left out because it plays no part in what the month owes or in the recap.
  for (QLineEdit* c : {f->periode, f->du, f->versement}) QObject::connect(c, &QLineEdit::textChanged, d, maj);
  // A correction in any of the four fields hides the last refusal; the next check happens only
  // when the save button is pressed.
  for (QLineEdit* c : {f->periode, f->du, f->versement, f->deduction})
    QObject::connect(c, &QLineEdit::textChanged, d, [w] {
      if (auto s = w.lock()) s->erreur->hide();
    });
  QObject::connect(f->mode, &QComboBox::currentTextChanged, f->bordereau, &ChampBordereau::setMode);
  // Connected after the slip field's own handler. Qt calls handlers in the order of their
  // connection, so the field has already followed the new mode when the sheet is adjusted.
  QObject::connect(f->mode, &QComboBox::currentTextChanged, d, [d] { saisieLocataires::ajuster(d); });
  QObject::connect(f->solder, &QPushButton::clicked, d, [w] {
    // Changing the text sets off maj in turn, so the recap follows: with a rest of 30000 the
    // payment becomes 30000 and the rest after it 0.
    if (auto s = w.lock()) s->versement->setText(montants::formatFr(s->reste));
  });
  QObject::connect(enregistrer, &QPushButton::clicked, d, [w, d] {
    // accept() is what resumes encaisser, so it is reached only with fields that passed the check.
    if (auto s = w.lock(); s && s->valider()) d->accept();
  });
  clavier::actionPrincipale(d, enregistrer);
  clavier::premierFocus(d, f->versement);
  // Has to come after all the widgets exist, since it writes to them, and before the sheet opens,
  // so that the height is measured with the recap and instalments filled in.
  f->maj();
  elementsHotel::ouvrir(d, ecran);
  return f;
}

// The regularisation sheet: one box per month, settled ones ticked for good.
struct Mois {
  QString mois;
  // True when the month was already settled as the sheet opened; such a month is shown but not
  // written again.
  bool solde = false;
  // Null until feuilleRegularisation makes the box. The sheet owns it, so it must not be read once
  // the sheet is deleted.
  QCheckBox* cas = nullptr;
};

// Writes each check box into the caller's own list, which is how regulariser reads the answer. The
// button handlers share that list, so it lives at least as long as they do.
QDialog* feuilleRegularisation(HotelLocataireDetailScreen* ecran, double loyer,
                               std::shared_ptr<QList<Mois>> mois) {
  QVBoxLayout* bas = nullptr;
  QDialog* d = elementsHotel::feuille(ecran, QStringLiteral("feuilleRegulariser"),
                                      QStringLiteral("Régulariser les mois payés"), &bas);
  bas->addWidget(elementsHotel::texte(QStringLiteral("Cochez les mois déjà payés (loyer ") +
                                          montants::formatMontant(loyer, ecran->_devise()) +
                                          QStringLiteral("). Les mois non cochés restent dus."),
                                      "aideRegulariser", d, "discret"));
  auto* boutons = new QHBoxLayout;
  auto* tout = boutonAction(QStringLiteral("Tout cocher"), "boutonToutCocher", "lien", d);
  auto* decocher = boutonAction(QStringLiteral("Décocher les non enregistrés"), "boutonDecocher", "lien", d);
  boutons->addWidget(tout);
  boutons->addWidget(decocher);
  boutons->addStretch();
  bas->addLayout(boutons);
  QVBoxLayout* l = saisieLocataires::corps(d, bas);
  l->setSpacing(2);
  // Taken by reference: with a copy, the box pointer would be lost and the caller would read null.
  for (Mois& m : *mois) {
    auto* ligne = surface::fond(d, "transparent");
    auto* v = disposition::colonne(ligne, {0, 2, 0, 2}, 0);
    m.cas = new QCheckBox(m.mois, ligne);
    m.cas->setObjectName(QStringLiteral("caseMois"));
    m.cas->setProperty("mois", m.mois);
    m.cas->setChecked(m.solde);
    m.cas->setEnabled(!m.solde);
    v->addWidget(m.cas);
    if (m.solde) {
      auto* sous = elementsHotel::texte(QStringLiteral("déjà soldé"), "sousTitreMois", ligne, "petit");
      sous->setContentsMargins(34, 0, 0, 0);
      v->addWidget(sous);
    }
    l->addWidget(ligne);
  }
  if (mois->isEmpty())
    l->addWidget(
        elementsHotel::texte(QStringLiteral("Aucun mois à régulariser."), "texteAucunMois", d, "discret"));
  l->addStretch();
  QObject::connect(tout, &QPushButton::clicked, d, [mois] {
    // Settled boxes are disabled for the user but can still be set from code; they are ticked
    // already, so this changes nothing for them.
    for (const Mois& m : *mois) m.cas->setChecked(true);
  });
  QObject::connect(decocher, &QPushButton::clicked, d, [mois] {
    for (const Mois& m : *mois)
      if (!m.solde) m.cas->setChecked(false);
  });
  auto* enregistrer =
      boutonAction(QStringLiteral("Enregistrer les mois payés"), "boutonEnregistrerMois", "primaire", d);
  bas->addWidget(enregistrer);
  // Accepts without a check: a sheet with no new tick is a valid answer that writes nothing.
  QObject::connect(enregistrer, &QPushButton::clicked, d, &QDialog::accept);
  clavier::actionPrincipale(d, enregistrer);
  clavier::premierFocus(d, enregistrer);
  elementsHotel::ouvrir(d, ecran);
  return d;
}
}  // namespace
}  // namespace encaissementLoyer

namespace encaissementLoyer {

// The first row wins if a period occurs twice. The match is on the exact text, so callers trim
// what was typed first. An unknown month gives an empty row, not an error.
Row _loyerDe(const Rows& loyers, const QString& periode) {
  for (const Row& r : loyers)
    if (enTexte::champ(r, "periode") == periode) return r;
  return {};
}

QWidget* _ligneRecap(const QString& libelle, QLabel** valeur, const char* nom, QWidget* parent, bool fort) {
  auto* w = surface::fond(parent, "transparent");
  auto* l = disposition::ligne(w, {});
  l->addWidget(elementsHotel::texte(libelle, "libelleRecap", w), 1);
  *valeur = elementsHotel::texte(QString(), nom, w, fort ? "accent" : nullptr);
  (*valeur)->setWordWrap(false);
  (*valeur)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  if (fort) {
    police::gras((*valeur));
  }
  l->addWidget(*valeur);
  return w;
}

// A stored "paye" or "partiel" is trusted over the amounts; any other status, even "impaye", is
// worked out again. With 50000 due, 50000 paid reads as paid, 20000 as partial and 0 as unpaid.
QString libelleStatut(const QString& statut, double du, double paye) {
  if (statut == QLatin1String("paye") || statut == QLatin1String("partiel"))
    return libellesCodes::libelleCode(statut);
  // Without the test that something is due, a month with 0 due and 0 paid would read as paid.
  if (montants::centimes(du) > 0 && montants::centimes(paye) >= montants::centimes(du))
    return libellesCodes::libelleCode(QStringLiteral("paye"));
  return libellesCodes::libelleCode(montants::centimes(paye) > 0 ? QStringLiteral("partiel")
                                                                 : QStringLiteral("impaye"));
}

// The amount stored with the month comes before the current rent: a month recorded with 40000 due
// and 40000 paid stays settled after the rent rises to 50000. The rent serves only when the row
// has no amount. A month with nothing due is not settled.
bool estPaye(const Row& mois, double loyer) {
  if (mois.isEmpty()) return false;
  const QVariant d = mois.value(QStringLiteral("montant_du"));
  const double du = d.isValid() && !d.isNull() ? hotelCalculs::nombre(d) : loyer;
  return montants::centimes(du) > 0 &&
         montants::centimes(lecteurNombre::champ(mois, "montant_paye")) >= montants::centimes(du);
}

}  // namespace encaissementLoyer

namespace encaissementLoyer {
namespace {
QCoro::Task<> encaisser(QPointer<HotelLocataireDetailScreen> ecran) {
  if (!ecran) co_return;
  const std::shared_ptr<Feuille> f = encaissementLoyer::feuille(ecran);
  // Watches the sheet apart from the state, which holds only a plain pointer to it.
  QPointer<QDialog> d = f->d;
  if (!co_await elementsHotel::accepte(d, ecran.data())) co_return;
  // Everything is read out of the fields now: they go with the sheet, and the coroutine is
  // suspended several times after this.
  const QString periode = f->periode->text().trimmed();
  const double du = saisieLocataires::montantAffiche(f->du->text());
  const double versement = saisieLocataires::montantAffiche(f->versement->text());
  const double deduit = saisieLocataires::montantAffiche(f->deduction->text());
  const QString mode = f->mode->currentText();
  // A reference typed before switching to a mode that has no use for it is dropped instead of
  // being stored.
  const QString reference =
      Bordereau::pertinent(mode) ? Bordereau::propre(f->bordereau->champ()->text()) : QString();
  d->deleteLater();
  // Read before the reload below, while the rows do not yet count this payment. It serves when the
  // reply gives no total: 20000 already paid plus 10000 now makes 30000. Read later, it could
  // count the payment twice.
  const double dejaPaye =
      lecteurNombre::champ(encaissementLoyer::_loyerDe(ecran->loyers(), periode), "montant_paye");

  // The sheet's own service: it outlives a file closed while the instalment is on its way.
  HotelService service;
  // Named first: GCC 12 destroys the temporaries of an awaited call twice.
  const QString nom = ecran->_clientNom();
  const QString tel = ecran->_clientTel();
  const QString devise = ecran->_devise();
  const QString iu = ecran->_iu();
  Row reponse;
  // A coroutine cannot await inside a catch block, so the failure is kept as text and dealt with
  // after it.
  QString echec;
  try {
    reponse = co_await service.ajouterTrancheLoyer(nom, tel, devise, iu, mode, deduit, du, versement,
                                                   reference, periode);
  } catch (const std::exception& e) {
    echec = texteErreur(e);
  }
  // The lines below use the screen without testing it again and build a receipt, so they rely on
  // this giving false when there is no screen to go on with or the save failed.
  if (!co_await saisieLocataires::recharger(ecran, echec)) co_return;
  const double total = reponse.contains(QStringLiteral("montant_paye"))
                           ? hotelCalculs::nombre(reponse.value(QStringLiteral("montant_paye")))
                           : dejaPaye + versement;
  const QString statut = encaissementLoyer::libelleStatut(enTexte::champ(reponse, "statut"), du, total);
  QString date = enTexte::champ(reponse, "date_paiement");
  // Falls back on the row of the reloaded screen, which is why this comes after the reload.
  if (date.isEmpty())
    date = enTexte::champ(encaissementLoyer::_loyerDe(ecran->loyers(), periode), "date_paiement");
  // An overpaid month goes on the receipt with a rest of 0, not a negative one.
  co_await ecran->_recuLoyer(date, periode, statut, deduit, du, total, std::max(0.0, du - total), versement);
}

// Lists the months from the start of payment up to the current one, then records the newly ticked
// ones as paid in full. It needs a starting month and a rent above zero, and explains what is
// missing before any sheet opens.
QCoro::Task<> regulariser(QPointer<HotelLocataireDetailScreen> ecran) {
  if (!ecran) co_return;
  const double loyer = ecran->_loyerMensuel();
  const QString debut = loyersMois::moisDebutLoc(ecran->locataire(), ecran->loyers());
  if (debut.isEmpty()) {
    Avis::info(QStringLiteral("Renseignez d'abord le « Mois de début de paiement » (Modifier le locataire)."),
               4000, ecran->window());
    co_return;
  }
  if (montants::centimes(loyer) <= 0) {
    Avis::info(QStringLiteral("Définissez d'abord le loyer mensuel du locataire."), 4000, ecran->window());
    co_return;
  }
  // Indexed once, so each month of the list is found without walking all the rows. If a period
  // occurs twice, the last row replaces the earlier ones.
  QHash<QString, Row> parPeriode;
  for (const Row& r : ecran->loyers()) parPeriode.insert(enTexte::champ(r, "periode"), r);
  auto mois = std::make_shared<QList<Mois>>();
  // A month with no row gives an empty one, which estPaye takes as unpaid, so it is offered for
  // ticking.
  for (const QString& m : loyersMois::moisJusquaCourant(debut))
    mois->append(Mois{m, encaissementLoyer::estPaye(parPeriode.value(m), loyer), nullptr});
  QPointer<QDialog> d = feuilleRegularisation(ecran, loyer, mois);
  if (!co_await elementsHotel::accepte(d, ecran.data())) co_return;
  QStringList coches;
  // Settled months are ticked as well, so the tick alone would write them a second time. The boxes
  // are read before the sheet is deleted.
  for (const Mois& m : *mois)
    if (m.cas->isChecked() && !m.solde) coches << m.mois;
  d->deleteLater();
  const QString devise = ecran->_devise();
  const QString iu = ecran->_iu();
  HotelService service;
  int nombre = 0;
  QString echec;
  // One month at a time, oldest first: those written before a failure stay written.
  for (const QString& m : coches) {
    try {
      // The rent is passed twice, so that the month is recorded as paid in full. The loop does not
      // look at the screen: months confirmed in the sheet are still written if the screen is
      // closed meanwhile.
      co_await service.enregistrerLoyer(devise, iu, m, loyer, loyer);
      ++nombre;
    } catch (const std::exception& e) {
      echec = texteErreur(e);
    }
    if (!echec.isEmpty()) break;
  }
  if (!ecran) co_return;
  if (!echec.isEmpty()) elementsHotel::echecEnregistrement(ecran, echec);
  // Reloads after a failure too, because the months written before it have changed what the screen
  // should show.
  co_await ecran->_load();
  // The screen can go during the reload, so it is tested again. The count appears only when no
  // write failed, and reads 0 if nothing new was ticked.
  if (!ecran || !echec.isEmpty()) co_return;
  Avis::info(QString::number(nombre) + QStringLiteral(" mois marqué(s) payé(s)."), 4000, ecran->window());
}
}  // namespace
}  // namespace encaissementLoyer

namespace encaissementLoyer {

// Gives code outside this file a way to the coroutine above, which the unnamed namespace keeps
// local.
QCoro::Task<> _encaisserLoyer(QPointer<HotelLocataireDetailScreen> ecran) { return encaisser(ecran); }
QCoro::Task<> _regulariserMois(QPointer<HotelLocataireDetailScreen> ecran) { return regulariser(ecran); }

// Does not wait for the task. The pointer becomes a QPointer on the way in, so a screen closed
// later is noticed by the coroutine.
void lancerEncaissement(HotelLocataireDetailScreen* ecran) { lancerTache(_encaisserLoyer(ecran), kTache); }
void lancerRegularisation(HotelLocataireDetailScreen* ecran) { lancerTache(_regulariserMois(ecran), kTache); }

}  // namespace encaissementLoyer

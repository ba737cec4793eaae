#include "secteurs/hopital/dialogues_patient.h"

#include <QComboBox>
#include <QDebug>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "clients/feuilles_clients.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/reglement_du.h"
#include "core/taches.h"
#include "secteurs/hopital/champ_choix_hopital.h"
#include "secteurs/hopital/dialogue_hopital.h"
#include "secteurs/hopital/envoi_hopital.h"
#include "secteurs/hopital/rendez_vous.h"
#include "secteurs/hopital/soins_patient.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/bouton_occupe.h"
#include "ui/confirmation_exces.h"
#include "ui/dialogue_date.h"
#include "ui/dialogue_heure.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/lecteur_son.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/voile.h"

namespace dialoguesPatient {
namespace {
constexpr int kDuree = 4000;

QComboBox* liste(QWidget* parent, QVBoxLayout* corps, const QString& libelle, const QString& nom,
                 const QStringList& choix, const QString& initial) {
  corps->addWidget(libelle::simple(libelle, parent));
  auto* c = new QComboBox(parent);
  c->setObjectName(nom);
  c->setAccessibleName(libelle);
  c->setFocusPolicy(Qt::StrongFocus);
  c->addItems(choix);
  c->setCurrentText(initial);
  corps->addWidget(c);
  return c;
}

const QStringList& modes() {
  static const QStringList m = {QStringLiteral("Cash"),         QStringLiteral("Banque"),
                                QStringLiteral("Mpesa"),        QStringLiteral("Orange Money"),
                                QStringLiteral("Airtel Money"), QStringLiteral("Autre")};
  return m;
}

// A sheet from the bottom listing the rows; a tap hands its row over and closes it.
void choisir(QWidget* sur, const QString& nom, const QString& titre, const Rows& lignes,
             const std::function<QString(const Row&)>& libelle, std::function<void(const Row&)> choix) {
  QVBoxLayout* corps = nullptr;
  QDialog* f = feuillesClients::feuille(sur, nom, &corps);
  auto* t = libelle::simple(titre, f, "titre");
  corps->addWidget(t);
  for (int i = 0; i < lignes.size(); ++i) {
    auto* b =
        bouton::simple(libelle(lignes.at(i)), f, "secondaire", QStringLiteral("choix") + QString::number(i));
    const Row l = lignes.at(i);
    QObject::connect(b, &QPushButton::clicked, f, [f, l, choix] {
      choix(l);
      f->accept();
    });
    corps->addWidget(b);
  }
  feuillesClients::montrer(f, sur);
}

// The rows, or the notice when there are none; a database error is shown as such.
std::optional<Rows> lire(QWidget* sur, const std::function<Rows()>& lecture, const QString& aucun) {
  try {
    const Rows r = lecture();
    if (r.isEmpty()) {
      Avis::info(aucun, kDuree, sur->window());
      return std::nullopt;
    }
    return r;
  } catch (const std::exception& e) {
    Avis::erreur(QStringLiteral("erreur : ") + texteErreur(e), kDuree, sur->window());
  }
  return std::nullopt;
}

void choisirMedecinDans(QWidget* sur, QPointer<QLineEdit> medecin, QPointer<QLineEdit> id) {
  patientsHopital::choisirMedecin(sur, QStringLiteral("Choisissez un médécin"), QStringLiteral(" - "),
                                  [medecin, id](const QString& nom, const QString& iu) {
                                    if (medecin) medecin->setText(nom);
                                    if (id) id->setText(iu);
                                  });
}

void choisirChambre(QWidget* sur, QPointer<QLineEdit> chambre, QPointer<QLineEdit> lit, bool tarif) {
  const std::optional<Rows> r =
      dialoguesPatient::lire(sur, soinsPatient::chambres, QStringLiteral("Aucune chambre disponible."));
  if (!r) return;
  dialoguesPatient::choisir(
      sur, QStringLiteral("feuilleChambres"), QStringLiteral("Choisissez une chambre"), *r,
      [tarif](const Row& l) {
        QString t = enTexte::champ(l, "code") + QStringLiteral(" - ") + enTexte::champ(l, "description");
        if (tarif)
          t += QStringLiteral(" (") +
               montants::formatMontantDocument(l.value(QStringLiteral("tarif")).toDouble()) +
               QStringLiteral("/jr)");
        return t;
      },
      [chambre, lit](const Row& l) {
        if (chambre) chambre->setText(enTexte::champ(l, "code"));
        if (lit) lit->clear();
      });
}

void choisirLit(QWidget* sur, QPointer<QLineEdit> chambre, QPointer<QLineEdit> lit) {
  const QString c = chambre ? chambre->text() : QString();
  const std::optional<Rows> r = dialoguesPatient::lire(
      sur, [c] { return soinsPatient::litsLibres(c); }, QStringLiteral("Aucun lit disponible."));
  if (!r) return;
  dialoguesPatient::choisir(
      sur, QStringLiteral("feuilleLits"), QStringLiteral("Choisissez un Lit"), *r,
      [](const Row& l) {
        return enTexte::champ(l, "code") + QStringLiteral(" - ") + enTexte::champ(l, "description");
      },
      [lit](const Row& l) {
        if (lit) lit->setText(enTexte::champ(l, "code"));
      });
}

QCoro::Task<> choisirHeure(QPointer<QWidget> sur, QPointer<QLineEdit> champ) {
  if (!sur) co_return;
  auto* d = new QDialog(sur->window());
  d->setObjectName(QStringLiteral("selecteurHeure"));
  d->setWindowTitle(QStringLiteral("Heure de rendez-vous prochain"));
  auto* l = disposition::colonne(d, {22, 20, 22, 16});
  l->addWidget(libelle::simple(d->windowTitle(), d, "titre"));
  auto* heure = new QTimeEdit(horloge::maintenant().time(), d);
  heure->setObjectName(QStringLiteral("champHeure"));
  heure->setDisplayFormat(formatsDate::kHeure);
  heure->setMinimumHeight(44);
  l->addWidget(heure);
  auto* pied = new QHBoxLayout;
  pied->addStretch(1);
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annulerHeure"));
  auto* ok = bouton::simple(QStringLiteral("OK"), d, {}, QStringLiteral("validerHeure"));
  ok->setDefault(true);
  pied->addWidget(annuler);
  pied->addWidget(ok);
  l->addLayout(pied);
  QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
  QPointer<QTimeEdit> ph(heure);
  QObject::connect(d, &QDialog::accepted, d, [ph, champ] {
    if (ph && champ) champ->setText(ph->time().toString(formatsDate::kHeure));
  });
  co_await dialogueDate::attendre(d);
}

QCoro::Task<> envoyer(const EnvoiHopital* e, QPointer<QWidget> ecran) {
  co_await envoisHopital::envoyer(*e, ecran);
}

void envoyerTables(QWidget* ecran, std::initializer_list<const EnvoiHopital*> envois) {
  for (const EnvoiHopital* e : envois)
    lancerTache(dialoguesPatient::envoyer(e, ecran), QStringLiteral("Envoi hôpital"));
}

// The form of one consultation; it lives with its dialog.
class FormulaireConsultation : public QObject {
 public:
  FormulaireConsultation(QDialog* d, QWidget* ecran, SaisieConsultation s)
      : QObject(d), _d(d), _ecran(ecran), _s(std::move(s)) {}

  void construire(QVBoxLayout* corps, QHBoxLayout* pied);

 private:
  QCoro::Task<> enregistrer();
  QPointer<QDialog> _d;
  QPointer<QWidget> _ecran;
  SaisieConsultation _s;
  QList<ChampClinique*> _notes;
  QComboBox *_type = nullptr, *_mode = nullptr;
  QLineEdit *_chambre = nullptr, *_lit = nullptr, *_jours = nullptr, *_date = nullptr, *_heure = nullptr,
            *_cout = nullptr, *_paye = nullptr, *_medecin = nullptr, *_idMedecin = nullptr;
  BoutonOccupe* _enregistrer = nullptr;
};

void FormulaireConsultation::construire(QVBoxLayout* corps, QHBoxLayout* pied) {
  QWidget* p = corps->parentWidget();
  const auto note = [&](const char* libelle, const char* colonne) {
    auto* c = new ChampClinique(QString::fromUtf8(libelle), QString::fromLatin1(colonne), p);
    corps->addWidget(c);
    _notes << c;
  };
  note("Motif de la consultation", "motif_consultation");
  note("Antécédents Médicaux", "antecedents");
  note("Symptômes Actuels", "symptomes");
  note("Examen Physique", "examens_physique");
  note("Examen Clinique", "examens_cliniques");
  note("Diagnostic Préliminaire", "diagnostic");
  note("Traitement Proposé", "traitement");
  note("Examens Complémentaires Demandés", "examens_complementaires");
  _type = dialoguesPatient::liste(
      p, corps, QStringLiteral("Type de Patient"), QStringLiteral("typePatient"),
      {soinsPatient::kHospitalise, QStringLiteral("Ambulatoire"), QStringLiteral("Non précisé")}, _s.type);
  auto* sejour = new QWidget(p);
  sejour->setObjectName(QStringLiteral("blocSejour"));
  auto* ls = disposition::colonne(sejour, {});
  _chambre =
      dialogueHopital::champ(sejour, ls, QStringLiteral("Chambre"), QStringLiteral("chambre"), {}, true);
  _lit = dialogueHopital::champ(sejour, ls, QStringLiteral("Lit"), QStringLiteral("lit"), {}, true);
  _jours = dialogueHopital::champ(sejour, ls, QStringLiteral("Nombre de jours Hospitalisation"),
                                  QStringLiteral("jours"));
  _jours->setInputMethodHints(Qt::ImhDigitsOnly);
  corps->addWidget(sejour);
  sejour->setVisible(_s.type == soinsPatient::kHospitalise);
  connect(_type, &QComboBox::currentTextChanged, sejour,
          [sejour](const QString& t) { sejour->setVisible(t == soinsPatient::kHospitalise); });
  _date = dialogueHopital::champ(p, corps, QStringLiteral("Date de rendez-vous prochain"),
                                 QStringLiteral("dateProchaine"), {}, true);
  _heure = dialogueHopital::champ(p, corps, QStringLiteral("Heure de rendez-vous prochain"),
                                  QStringLiteral("heureProchaine"), {}, true);
  _cout = dialogueHopital::champ(p, corps, QStringLiteral("Coût de la consultation"), QStringLiteral("cout"));
  _paye = dialogueHopital::champ(p, corps, QStringLiteral("Montant payé"), QStringLiteral("montantPaye"));
  for (QLineEdit* e : {_cout, _paye}) e->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  _mode = dialoguesPatient::liste(p, corps, QStringLiteral("Mode de paiement"),
                                  QStringLiteral("modePaiement"), dialoguesPatient::modes(), _s.mode);
  note("Observations Supplémentaires", "observations");
  _medecin = dialogueHopital::champ(p, corps, QStringLiteral("Medecin"), QStringLiteral("medecin"), {}, true);
  _idMedecin = dialogueHopital::champ(p, corps, QStringLiteral("ID Médécin"), QStringLiteral("idMedecin"));
  corps->addStretch(1);

  QDialog* d = _d;
  QPointer<QLineEdit> chambre(_chambre), lit(_lit), medecin(_medecin), id(_idMedecin), date(_date),
      heure(_heure);
  new ChampChoixHopital(
      _chambre, [d, chambre, lit] { dialoguesPatient::choisirChambre(d, chambre, lit, false); }, true);
  new ChampChoixHopital(
      _lit, [d, chambre, lit] { choisirLit(d, chambre, lit); }, true);
  new ChampChoixHopital(
      _medecin, [d, medecin, id] { choisirMedecinDans(d, medecin, id); }, true);
  new ChampChoixHopital(
      _date,
      [d, date] {
        lancerTache(dialogueHopital::choisirDate(d, date, QStringLiteral("Date de rendez-vous prochain")),
                    QStringLiteral("Consultation"));
      },
      true);
  new ChampChoixHopital(
      _heure,
      [d, heure] { lancerTache(dialoguesPatient::choisirHeure(d, heure), QStringLiteral("Consultation")); },
      true);
  _enregistrer =
      dialogueHopital::annulerEtOccupe(d, pied, QStringLiteral("Enregistrer"), QStringLiteral("enregistrer"));
  connect(_enregistrer, &QPushButton::clicked, this,
          [this] { lancerTache(enregistrer(), QStringLiteral("Consultation")); });
}

QCoro::Task<> FormulaireConsultation::enregistrer() {
  if (_enregistrer->estOccupe()) co_return;
  QPointer<FormulaireConsultation> self(this);
  SaisieConsultation s = _s;
  QString* cibles[] = {&s.motif,
                       &s.antecedents,
                       &s.symptomes,
                       &s.examensPhysique,
                       &s.examensCliniques,
                       &s.diagnostic,
                       &s.traitement,
                       &s.examensComplementaires,
                       &s.observations};
  for (int i = 0; i < _notes.size(); ++i) *cibles[i] = _notes.at(i)->texte();
  s.type = _type->currentText();
  s.chambre = _chambre->text();
  s.lit = _lit->text();
  s.jours = _jours->text();
  s.dateProchaine = _date->text();
  s.heureProchaine = _heure->text();
  s.cout = _cout->text();
  s.paye = _paye->text();
  s.mode = _mode->currentText();
  s.medecin = _medecin->text();
  s.idMedecin = _idMedecin->text();
  QWidget* fenetre = _d->window();
  for (int i : {0, 5, 6})
    if (_notes.at(i)->texte().isEmpty())
      erreurChamp::montrer(_notes.at(i)->editeur(), QStringLiteral("Obligatoire"));

  // An amount paid above the cost is recorded as such, once the excess is named and confirmed.
  const lecteurNombre::MontantSaisi cout = lecteurNombre::montant(s.cout, QStringLiteral("Coût"));
  const lecteurNombre::MontantSaisi paye = lecteurNombre::montant(s.paye, QStringLiteral("Montant payé"));
  if (cout && paye) {
    const QString devise = preference::texte(QStringLiteral("devise"), QStringLiteral("FC"));
    const bool oui = co_await confirmationExces::accepter(
        _d, reglementDu::verifier(*paye, *cout, devise, reglementDu::Exces::aConfirmer), devise);
    if (!self || !oui) co_return;
  }
  _enregistrer->setOccupe(true);
  ConsultationEnregistree r;
  try {
    co_await DatabaseService::instance().database();
    if (!self) co_return;
    r = co_await soinsPatient::enregistrerConsultation(s);
  } catch (const std::exception& e) {
    if (!self) co_return;
    _enregistrer->setOccupe(false);
    for (const auto& [m, nom] : {std::pair{_cout, QStringLiteral("Coût de la consultation")},
                                 std::pair{_paye, QStringLiteral("Montant payé")}})
      erreurChamp::lireMontant(m, nom);
    dialogueHopital::signalerEchec(fenetre, e);
    co_return;
  }
  QWidget* ecran = _ecran ? _ecran.data() : fenetre;
  envoyerTables(ecran, {&envoisHopital::kConsultations, &envoisHopital::kPatients});
  const QString client = s.nom + QLatin1Char(' ') + s.prenom;
  Navigateur* nav = Navigateur::de(ecran);
  if (!nav) nav = Navigateur::racine();
  if (r.venteEcrite) {
    soinsPatient::remettreRecu(r.facture, client, s.mode, s.iuPatient);
    patientsHopital::jouerSonClic(ecran);
    if (nav) nav->push(QStringLiteral("ImprimerScreen"));
  } else {
    soinsPatient::remettreFiche(r.iu, client);
    if (nav) nav->push(QStringLiteral("ImprimerConsultationScreen"));
  }
  // The next screen takes the window; the form would only hide it.
  if (_d) _d->accept();
}
}  // namespace
}  // namespace dialoguesPatient

// ---- clinical note ----

ChampClinique::ChampClinique(const QString& libelle, const QString& colonne, QWidget* parent)
    : QWidget(parent), _colonne(colonne) {
  setObjectName(QStringLiteral("note_") + colonne);
  auto* l = disposition::colonne(this, {}, 2);
  l->addWidget(libelle::simple(libelle, this));
  _editeur = new QPlainTextEdit(this);
  _editeur->setObjectName(colonne);
  _editeur->setAccessibleName(libelle);
  _editeur->setTabChangesFocus(true);
  const int ligne = _editeur->fontMetrics().lineSpacing();
  _editeur->setMinimumHeight(3 * ligne + 14);
  _editeur->setMaximumHeight(5 * ligne + 14);
  l->addWidget(_editeur);
  _liste = new QListWidget(this);
  _liste->setObjectName(QStringLiteral("suggestions_") + colonne);
  _liste->setProperty("role", "suggestions");
  _liste->setMaximumHeight(150);
  _liste->hide();
  l->addWidget(_liste);
  connect(_editeur, &QPlainTextEdit::textChanged, this, &ChampClinique::chercher);
  connect(_liste, &QListWidget::itemClicked, this, [this](QListWidgetItem* it) {
    ++_demande;
    _choixEnCours = true;
    _editeur->setPlainText(it->text());
    _choixEnCours = false;
    _liste->hide();
  });
}

QString ChampClinique::texte() const { return _editeur->toPlainText(); }

void ChampClinique::setTexte(const QString& t) { _editeur->setPlainText(t); }

// Each change starts a bounded lookup on the database worker; only the answer to the text as it now
// stands is shown.
void ChampClinique::chercher() {
  if (_choixEnCours) return;
  lancerTache(_chercher(texte(), ++_demande), QStringLiteral("Suggestions de la note clinique"));
}

QCoro::Task<> ChampClinique::_chercher(QString texte, int demande) {
  QPointer<ChampClinique> self(this);
  QStringList s;
  try {
    s = co_await soinsPatient::chercherSuggestions(_colonne, std::move(texte));
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Suggestions non chargées : ") + texteErreur(e);
  }
  if (!self || demande != _demande) co_return;
  _liste->clear();
  _liste->addItems(s);
  _liste->setVisible(!s.isEmpty());
}

// ---- the register's dialogs ----

namespace patientsHopital {
void jouerSonClic(QWidget* ecran) {
  try {
    LecteurSon::instance().jouer(sons::kLivechat);
  } catch (const std::exception& e) {
    Avis::erreur(QStringLiteral("Erreur son : ") + texteErreur(e), Avis::kDureeCourteMs,
                 ecran ? ecran->window() : nullptr);
  }
}

QDialog* AlertConsultations(QWidget* ecran, const QString& iu, const QString& nom, const QString& prenom,
                            const QString& telephone) {
  QVBoxLayout* corps = nullptr;
  QHBoxLayout* pied = nullptr;
  QDialog* d = dialogueHopital::cadre(ecran, QStringLiteral("dialogueConsultation"),
                                      QStringLiteral("Consultation\n") + nom + QLatin1Char(' ') + prenom,
                                      &corps, &pied, {.hauteurMin = 300});
  SaisieConsultation s;
  s.iuPatient = iu;
  s.nom = nom;
  s.prenom = prenom;
  s.telephone = telephone;
  auto* f = new dialoguesPatient::FormulaireConsultation(d, ecran, s);
  f->construire(corps, pied);
  lancerTache([](QDialog* dlg) -> QCoro::Task<> { co_await dialogueDate::attendre(dlg); }(d),
              QStringLiteral("Consultation"));
  return d;
}

namespace {
// The payment asks the firm's server before it writes: the dialog waits, and may be gone by then.
QCoro::Task<> confirmerPaiement(QPointer<QWidget> pe, QPointer<QDialog> pd, QPointer<BoutonOccupe> confirmer,
                                QPointer<QLineEdit> montant, SaisiePaiement s) {
  PaiementEnregistre r;
  try {
    r = co_await soinsPatient::payer(s);
  } catch (const std::exception& e) {
    if (!pd) co_return;
    if (confirmer) confirmer->setOccupe(false);
    if (montant && texteErreur(e).startsWith(QStringLiteral("Montant : ")))
      erreurChamp::montrer(montant, texteErreur(e));
    dialogueHopital::signalerEchec(pd->window(), e);
    co_return;
  }
  QWidget* cible = pe ? pe.data() : nullptr;
  if (cible)
    dialoguesPatient::envoyerTables(cible, {&envoisHopital::kConsultations, &envoisHopital::kPatients});
  soinsPatient::remettreRecu(r.facture, s.nom + QLatin1Char(' ') + s.prenom, s.mode, s.iuPatient);
  jouerSonClic(cible);
  Navigateur* nav = cible ? Navigateur::de(cible) : nullptr;
  if (!nav) nav = Navigateur::racine();
  if (nav) nav->push(QStringLiteral("ImprimerScreen"));
  if (pd) pd->accept();
}
}  // namespace

QCoro::Task<> paiement(QWidget* ecran, QString nom, QString prenom, QString consultation, QString iu,
                       double cout, double paye) {
  QPointer<QWidget> pe(ecran);
  QVBoxLayout* corps = nullptr;
  QHBoxLayout* pied = nullptr;
  QDialog* d = dialogueHopital::cadre(ecran, QStringLiteral("dialoguePaiement"),
                                      QStringLiteral("Paiement - ") + nom + QLatin1Char(' ') + prenom, &corps,
                                      &pied, {.hauteurMin = 300});
  d->resize(d->width(), qMin(d->height(), 360));
  QWidget* p = corps->parentWidget();
  auto* titre = libelle::simple(QStringLiteral("Consultation"), p, "accent");
  titre->setAlignment(Qt::AlignCenter);
  corps->addWidget(titre);
  const double reste = double(montants::centimes(cout) - montants::centimes(paye)) / 100.0;
  // The currency the payment's sale line is written in.
  const QString devise = preference::texte("devise", QStringLiteral("FC"));
  for (const auto& [texte, nomL] :
       {std::pair{QStringLiteral("Total à payer : ") + montants::formatMontant(cout, devise), "totalAPayer"},
        std::pair{QStringLiteral("Total Payé : ") + montants::formatMontant(paye, devise), "totalPaye"},
        std::pair{QStringLiteral("Reste : ") + montants::formatMontant(reste, devise), "reste"}}) {
    auto* l = libelle::simple(texte, p, "discret");
    l->setObjectName(QString::fromLatin1(nomL));
    l->setAlignment(Qt::AlignCenter);
    corps->addWidget(l);
  }
  QLineEdit* montant = dialogueHopital::champ(p, corps, QStringLiteral("Montant"), QStringLiteral("montant"));
  montant->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  montant->setText(montants::formatSimple(montants::arrondi(reste)));
  QComboBox* mode =
      dialoguesPatient::liste(p, corps, QStringLiteral("Mode de paiement"), QStringLiteral("modePaiement"),
                              dialoguesPatient::modes(), QStringLiteral("Cash"));
  corps->addStretch(1);
  BoutonOccupe* confirmer = dialogueHopital::annulerEtOccupe(d, pied, QStringLiteral("Confirmer Paiement"),
                                                             QStringLiteral("confirmer"));
  QPointer<QDialog> pd(d);
  QObject::connect(confirmer, &QPushButton::clicked, d, [=] {
    if (confirmer->estOccupe()) return;
    confirmer->setOccupe(true);
    lancerTache(
        confirmerPaiement(pe, pd, confirmer, montant,
                          {nom, prenom, consultation, iu, cout, montant->text(), mode->currentText()}),
        QStringLiteral("Paiement"));
  });
  co_await dialogueDate::attendre(d);
}

namespace {
QCoro::Task<> confirmerAdmission(QPointer<QWidget> pe, QPointer<QDialog> pd,
                                 QPointer<BoutonOccupe> enregistrer, std::shared_ptr<bool> admis,
                                 SaisieAdmission s) {
  try {
    co_await soinsPatient::admettre(std::move(s));
  } catch (const std::exception& e) {
    if (!pd) co_return;
    if (enregistrer) enregistrer->setOccupe(false);
    dialogueHopital::signalerEchec(pd->window(), e);
    co_return;
  }
  *admis = true;
  if (pe) dialoguesPatient::envoyerTables(pe, {&envoisHopital::kPatients, &envoisHopital::kAdmissions});
  Avis::succes(QStringLiteral("✅ Patient(e) hospitalisé(e) avec succès"), dialoguesPatient::kDuree,
               pe ? pe->window() : nullptr);
  if (pd) pd->accept();
}
}  // namespace

QCoro::Task<bool> hospitaliser(QWidget* ecran, QString nom, QString prenom, QString iu) {
  QPointer<QWidget> pe(ecran);
  QVBoxLayout* corps = nullptr;
  QHBoxLayout* pied = nullptr;
  QDialog* d = dialogueHopital::cadre(ecran, QStringLiteral("dialogueHospitaliser"),
                                      QStringLiteral("Hospitaliser ") + nom + QLatin1Char(' ') + prenom,
                                      &corps, &pied, {.hauteurMin = 300});
  d->resize(d->width(), qMin(d->height(), 380));
  QWidget* p = corps->parentWidget();
  QPointer<QLineEdit> chambre =
      dialogueHopital::champ(p, corps, QStringLiteral("Chambre"), QStringLiteral("chambre"), {}, true);
  QPointer<QLineEdit> lit =
      dialogueHopital::champ(p, corps, QStringLiteral("Lit"), QStringLiteral("lit"), {}, true);
  QLineEdit* jours = dialogueHopital::champ(p, corps, QStringLiteral("Nombre de jours Hospitalisation"),
                                            QStringLiteral("jours"));
  jours->setInputMethodHints(Qt::ImhDigitsOnly);
  QPointer<QLineEdit> debut =
      dialogueHopital::champ(p, corps, QStringLiteral("Date debut"), QStringLiteral("dateDebut"), {}, true);
  corps->addStretch(1);
  new ChampChoixHopital(
      chambre, [d, chambre, lit] { dialoguesPatient::choisirChambre(d, chambre, lit, true); }, true);
  new ChampChoixHopital(
      lit, [d, chambre, lit] { dialoguesPatient::choisirLit(d, chambre, lit); }, true);
  new ChampChoixHopital(
      debut,
      [d, debut] {
        lancerTache(dialogueHopital::choisirDate(d, debut, QStringLiteral("Date debut")),
                    QStringLiteral("Hospitaliser"));
      },
      true);
  BoutonOccupe* enregistrer =
      dialogueHopital::annulerEtOccupe(d, pied, QStringLiteral("Enregistrer"), QStringLiteral("enregistrer"));
  auto admis = std::make_shared<bool>(false);
  QPointer<QDialog> pd(d);
  QObject::connect(enregistrer, &QPushButton::clicked, d, [=] {
    if (enregistrer->estOccupe()) return;
    enregistrer->setOccupe(true);
    lancerTache(
        confirmerAdmission(pe, pd, enregistrer, admis,
                           {iu, nom, prenom, chambre->text(), lit->text(), jours->text(), debut->text()}),
        QStringLiteral("Hospitaliser"));
  });
  co_await DatabaseService::instance().database();
  co_await dialogueDate::attendre(d);
  co_return *admis;
}

void choisirMedecin(QWidget* sur, const QString& titre, const QString& separateur,
                    std::function<void(const QString& nom, const QString& iu)> choix) {
  const std::optional<Rows> r =
      dialoguesPatient::lire(sur, soinsPatient::medecins, QStringLiteral("Aucun médecin disponible."));
  if (!r) return;
  dialoguesPatient::choisir(
      sur, QStringLiteral("feuilleMedecins"), titre, *r,
      [separateur](const Row& l) {
        return enTexte::champ(l, "nom") + separateur + enTexte::champ(l, "prenom");
      },
      [choix = std::move(choix)](const Row& l) {
        choix(enTexte::champ(l, "nom") + QLatin1Char(' ') + enTexte::champ(l, "prenom"),
              enTexte::champ(l, "iu"));
      });
}

QCoro::Task<> rendezvous(QWidget* ecran, QString telephone, QString nom, QString prenom, QString iu) {
  QPointer<QWidget> pe(ecran);
  QVBoxLayout* corps = nullptr;
  QHBoxLayout* pied = nullptr;
  QDialog* d = dialogueHopital::cadre(ecran, QStringLiteral("dialogueRendezVous"),
                                      QStringLiteral("Rendez-vous pour ") + nom + QLatin1Char(' ') + prenom,
                                      &corps, &pied, {.hauteurMin = 300});
  d->resize(d->width(), qMin(d->height(), 460));
  QWidget* p = corps->parentWidget();
  QLineEdit* motif = dialogueHopital::champ(p, corps, QStringLiteral("Motif"), QStringLiteral("motif"));
  QPointer<QLineEdit> date = dialogueHopital::champ(p, corps, QStringLiteral("Date de rendez-vous prochain"),
                                                    QStringLiteral("dateRendezVous"), {}, true);
  QPointer<QLineEdit> heure = dialogueHopital::champ(
      p, corps, QStringLiteral("Heure de rendez-vous prochain"), QStringLiteral("heureRendezVous"), {}, true);
  QPointer<QLineEdit> medecin =
      dialogueHopital::champ(p, corps, QStringLiteral("Medecin"), QStringLiteral("medecin"), {}, true);
  QPointer<QLineEdit> id =
      dialogueHopital::champ(p, corps, QStringLiteral("ID Médécin"), QStringLiteral("idMedecin"));
  corps->addStretch(1);
  new ChampChoixHopital(
      date,
      [d, date] {
        lancerTache(dialogueHopital::choisirDate(d, date, QStringLiteral("Date de rendez-vous prochain")),
                    QStringLiteral("Rendez-vous"));
      },
      true);
  new ChampChoixHopital(
      heure,
      [d, heure] {
        lancerTache(
            [](QPointer<QDialog> sur, QPointer<QLineEdit> champ) -> QCoro::Task<> {
              const std::optional<QTime> t = co_await dialogueHeure::choisir(
                  sur, QStringLiteral("Heure de rendez-vous prochain"), horloge::maintenant().time());
              if (t && champ) champ->setText(t->toString(formatsDate::kHeure));
            }(d, heure),
            QStringLiteral("Rendez-vous"));
      },
      true);
  new ChampChoixHopital(
      medecin, [d, medecin, id] { dialoguesPatient::choisirMedecinDans(d, medecin, id); }, true);
  BoutonOccupe* confirmer =
      dialogueHopital::annulerEtOccupe(d, pied, QStringLiteral("Confirmer"), QStringLiteral("confirmer"));
  QPointer<QDialog> pd(d);
  QObject::connect(confirmer, &QPushButton::clicked, d, [=] {
    if (confirmer->estOccupe()) return;
    const SaisieRendezVous s{telephone,    nom,           prenom,          iu,        motif->text(),
                             date->text(), heure->text(), medecin->text(), id->text()};
    try {
      rendezVous::prendre(s);
    } catch (const RefusHopital& e) {
      Avis::attention(e.message(), dialoguesPatient::kDuree, pd->window());
      return;
    } catch (const std::exception& e) {
      // A failed write says nothing: the dialog stays and nothing is sent.
      qWarning().noquote() << QStringLiteral("Rendez-vous : ") + texteErreur(e);
      return;
    }
    QWidget* cible = pe ? pe.data() : nullptr;
    if (cible)
      dialoguesPatient::envoyerTables(cible, {&envoisHopital::kConsultations, &envoisHopital::kPatients});
    Avis::succes(rendezVous::confirmation(s), dialoguesPatient::kDuree, cible ? cible->window() : nullptr);
    pd->accept();
  });
  co_await DatabaseService::instance().database();
  co_await dialogueDate::attendre(d);
}
}  // namespace patientsHopital

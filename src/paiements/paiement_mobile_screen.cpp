#include "paiements/paiement_mobile_screen.h"

#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ecart_paiement.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "core/taux_change.h"
#include "paiements/passerelle_mobile_money.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/bouton_occupe.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/images.h"
#include "ui/lecteur_son.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/question_confirmation.h"
#include "ui/theme.h"

// A band painted in a colour of its own (the network's or the phase's), with white text: the
// colours carry meaning here, so they do not follow the theme.
class BandeauMobileMoney : public QWidget {
 public:
  explicit BandeauMobileMoney(int rayon, QWidget* parent) : QWidget(parent), _rayon(rayon) {
    auto* l = disposition::ligne(this, {14, 10, 14, 10});
    _anneau = new Anneau(18, this);
    _anneau->setCouleur(Qt::white);
    _anneau->hide();
    l->addWidget(_anneau);
    _icone = new QLabel(this);
    l->addWidget(_icone);
    _texte = new QLabel(this);
    _texte->setTextFormat(Qt::PlainText);
    _texte->setWordWrap(true);
    l->addWidget(_texte, 1);
    _droite = new QLabel(this);
    l->addWidget(_droite);
    for (QLabel* e : {_icone, _texte, _droite}) {
      QPalette p = e->palette();
      p.setColor(QPalette::WindowText, Qt::white);
      e->setPalette(p);
      e->setProperty("role", "transparent");
    }
  }
  void poser(const QColor& fond, const QString& texte, const QString& icone, const QString& droite,
             bool occupe) {
    _fond = fond;
    _texte->setText(texte);
    _icone->setText(icone);
    _icone->setVisible(!occupe && !icone.isEmpty());
    _anneau->setVisible(occupe);
    _droite->setText(droite);
    update();
  }
  QLabel* texte() const { return _texte; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath chemin;
    chemin.addRoundedRect(rect(), _rayon, _rayon);
    p.fillPath(chemin, _fond);
  }

 private:
  int _rayon;
  QColor _fond{0x54, 0x6E, 0x7A};
  Anneau* _anneau;
  QLabel* _icone;
  QLabel* _texte;
  QLabel* _droite;
};

namespace {

QColor couleurPhase(const QString& phase, bool occupe) {
  const QColor gris(0x54, 0x6E, 0x7A), bleu(0x15, 0x65, 0xC0), orange(0xEF, 0x6C, 0x00),
      rouge(0xC6, 0x28, 0x28), vert(0x2E, 0x7D, 0x32);
  if (phase == QLatin1String("envoi")) return occupe ? bleu : rouge;
  if (phase == QLatin1String("pin") || phase == QLatin1String("reseau")) return occupe ? orange : rouge;
  if (phase == QLatin1String("succes")) return vert;
  if (phase == QLatin1String("echec")) return rouge;
  return gris;
}

QString iconePhase(const QString& phase) {
  if (phase == QLatin1String("succes")) return QStringLiteral("✔");
  if (phase == QLatin1String("delai")) return QStringLiteral("⏱");
  if (phase == QLatin1String("idle")) return QString();
  return QStringLiteral("✖");
}

}  // namespace

QColor PaiementMobileScreen::couleurMode(const QString& mode) {
  if (mode == QLatin1String("MPESA")) return QColor(0x00, 0xA6, 0x5A);
  if (mode == QLatin1String("Orange Money")) return QColor(0xFF, 0x66, 0x00);
  if (mode == QLatin1String("Airtel Money")) return QColor(0xE5, 0x0F, 0x19);
  if (mode == QLatin1String("AfriMoney")) return QColor(0x9F, 0x05, 0x88);
  return theme::kBleuMarque;
}

double PaiementMobileScreen::taux() { return tauxChange::paiementMobile(); }

PaiementMobileScreen::PaiementMobileScreen(const QVariantMap& args, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PaiementMobileScreen"));
  setAutoFillBackground(true);
  _modePaiement = args.value(QStringLiteral("modePaiement")).toString();
  _nomClient = args.value(QStringLiteral("nomClient")).toString();
  _montant = lecteurNombre::valeur(args.value(QStringLiteral("montant"))).value_or(0);
  _libelle = args.value(QStringLiteral("libelle")).toString();
  _devise = args.value(QStringLiteral("devise")).toString();
  _ouvrirRecu = args.value(QStringLiteral("ouvrirRecu"), true).toBool();
  _parking = args.value(QStringLiteral("parking")).toBool();
  _action = args.value(QStringLiteral("onFinalize")).value<ActionPaiementMobile>();
  _son = args.value(QStringLiteral("son"), sons::kClic).toString();
  _titreNonEnregistre = args.value(QStringLiteral("titreNonEnregistre")).toString();
  _texteNonEnregistre = args.value(QStringLiteral("texteNonEnregistre")).toString();
  // What the checkout already took off (a discount) is not asked again.
  const double deja = lecteurNombre::valeur(args.value(QStringLiteral("remise")).toString()).value_or(0);
  const QColor couleur = couleurMode(_modePaiement);

  auto* racine = disposition::colonne(this, {}, 0);
  auto* barre = new BandeauMobileMoney(0, this);
  barre->setObjectName(QStringLiteral("barrePaiementMobile"));
  barre->setMinimumHeight(56);
  barre->poser(couleur, QStringLiteral("Paiement ") + _modePaiement, QString(), QString(), false);
  barre->texte()->setAlignment(Qt::AlignCenter);
  QFont ft = barre->texte()->font();
  ft.setPixelSize(18);
  ft.setBold(true);
  barre->texte()->setFont(ft);
  if (auto* logo = barre->findChildren<QLabel*>().last()) {
    logo->setPixmap(images::pixmap(QStringLiteral("assets/images/logomeruva_sombre.png"), QSize(32, 32),
                                   devicePixelRatioF()));
  }
  racine->addWidget(barre);

  auto* corps = new QWidget(this);
  auto* l = disposition::colonne(corps, {20, 16, 20, 16}, 10);

  auto* carte = carte::cadre(corps);
  auto* lc = disposition::colonne(carte, {16, 14, 16, 14});
  lc->addWidget(libelle::simple(QStringLiteral("Numéro Mobile money"), carte));
  _telephone = new QLineEdit(args.value(QStringLiteral("telephone")).toString(), carte);
  _telephone->setObjectName(QStringLiteral("telephoneMobile"));
  _telephone->setPlaceholderText(QStringLiteral("Entrez le numéro mobile money du Client"));
  lc->addWidget(_telephone);
  lc->addWidget(libelle::simple(QStringLiteral("Montant à payer"), carte));
  auto* rangee = new QHBoxLayout;
  _montantChamp = new QLineEdit(montants::formatFr(std::max(_montant - deja, 0.0)), carte);
  _montantChamp->setObjectName(QStringLiteral("montantMobile"));
  _montantChamp->setPlaceholderText(QStringLiteral("Entrez le montant"));
  rangee->addWidget(_montantChamp, 1);
  _deviseChoix = new QComboBox(carte);
  _deviseChoix->setObjectName(QStringLiteral("deviseMobile"));
  QStringList devises{"FC", "USD", "FCFA"};
  if (!_devise.isEmpty() && !devises.contains(_devise)) devises << _devise;
  _deviseChoix->addItems(devises);
  _deviseChoix->setCurrentText(_devise);
  rangee->addWidget(_deviseChoix);
  lc->addLayout(rangee);
  _reste = libelle::simple(QString(), carte);
  _reste->setObjectName(QStringLiteral("resteAPayer"));
  lc->addWidget(_reste);
  l->addWidget(carte);

  _statut = new BandeauMobileMoney(10, corps);
  _statut->setObjectName(QStringLiteral("statutPaiement"));
  _statut->setMinimumHeight(46);
  l->addWidget(_statut);

  _confirmer = bouton::regle(new BoutonOccupe(QStringLiteral("CONFIRMER LE PAIEMENT"), corps), "primaire",
                             QStringLiteral("confirmerPaiement"), 48);
  connect(_confirmer, &QPushButton::clicked, this, &PaiementMobileScreen::_confirmerPaiement);
  l->addWidget(_confirmer);
  _reverifier = bouton::simple(QStringLiteral("⟳  Vérifier à nouveau"), corps, "secondaire",
                               QStringLiteral("verifierANouveau"));
  connect(_reverifier, &QPushButton::clicked, this, &PaiementMobileScreen::_resumeCheck);
  l->addWidget(_reverifier);

  auto* details = carte::cadre(corps);
  auto* ld = new QGridLayout(details);
  ld->setContentsMargins(16, 14, 16, 14);
  ld->addWidget(libelle::simple(QStringLiteral("DÉTAIL DE LA TRANSACTION"), details, "sous-titre"), 0, 0, 1,
                2);
  QList<QPair<QString, QString>> lignes{{QStringLiteral("Opération:"), _libelle},
                                        {QStringLiteral("Client:"), _nomClient},
                                        {QStringLiteral("Mode de paiement:"), _modePaiement}};
  // A sector names what is paid in its own words.
  if (args.contains(QStringLiteral("lignesDetail"))) {
    lignes.clear();
    for (const QVariant& v : args.value(QStringLiteral("lignesDetail")).toList()) {
      const QStringList paire = v.toStringList();
      if (paire.size() == 2) lignes.append({paire.at(0), paire.at(1)});
    }
  }
  if (_parking) {
    const QString code = args.value(QStringLiteral("codeTicket")).toString();
    if (!code.isEmpty()) lignes.append({QStringLiteral("Ticket:"), code});
    const QVariant minutes = args.value(QStringLiteral("dureeMinutes"));
    if (minutes.isValid()) {
      const int m = minutes.toInt();
      lignes.append({QStringLiteral("Durée:"),
                     m < 60 ? QStringLiteral("%1 min").arg(m)
                            : QStringLiteral("%1h %2").arg(m / 60).arg(m % 60, 2, 10, QLatin1Char('0'))});
    }
  }
  int r = 1;
  for (const auto& [cle, valeur] : lignes) {
    ld->addWidget(libelle::simple(cle, details, "discret"), r, 0);
    ld->addWidget(libelle::simple(valeur, details), r++, 1, Qt::AlignRight);
  }
  auto* trait = new QFrame(details);
  trait->setFrameShape(QFrame::HLine);
  ld->addWidget(trait, r++, 0, 1, 2);
  ld->addWidget(
      libelle::simple(args.value(QStringLiteral("libelleMontant"), QStringLiteral("Montant:")).toString(),
                      details),
      r, 0);
  auto* montant = libelle::simple(montants::formatMontant(_montant, _devise), details, "accent");
  montant->setObjectName(QStringLiteral("montantDetail"));
  QFont fm = montant->font();
  fm.setBold(true);
  fm.setPixelSize(18);
  montant->setFont(fm);
  ld->addWidget(montant, r, 1, Qt::AlignRight);
  l->addWidget(details);
  l->addStretch();

  auto* annuler =
      bouton::simple(QStringLiteral("ANNULER"), corps, "discret", QStringLiteral("annulerPaiement"));
  connect(annuler, &QPushButton::clicked, this,
          [this] { lancerTache(this->annuler(), QStringLiteral("Annuler le paiement")); });
  l->addWidget(annuler);
  racine->addWidget(corps, 1);

  _minuteur.setRepetee(true);
  _sondage.setRepetee(true);
  connect(&_minuteur, &Minuterie::ecoulee, this, [this] {
    if (_compteARebours >= 1) {
      --_compteARebours;
      majAffichage();
      return;
    }
    arreterMinuteurs();
    _arrete = true;  // a status answer still on its way must not reopen the wait
    _peutReverifier = true;
    poser(QStringLiteral("delai"),
          QStringLiteral("Délai dépassé. Le paiement a peut-être abouti — vérifiez à nouveau."), false);
  });
  connect(&_sondage, &Minuterie::ecoulee, this,
          [this] { lancerTache(sonder(), QStringLiteral("Statut du paiement")); });
  connect(_montantChamp, &QLineEdit::textChanged, this, [this] { _calculerResteAPayer(); });
  connect(_deviseChoix, &QComboBox::currentTextChanged, this, &PaiementMobileScreen::_convertirMontant);

  clavier::premierFocus(this, _telephone);
  clavier::actionPrincipale(this, _confirmer);
  clavier::retour(this);
  _calculerResteAPayer();
  majAffichage();
}

PaiementMobileScreen::~PaiementMobileScreen() { arreterMinuteurs(); }

void PaiementMobileScreen::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  // Leaving the screen ends the wait: a payment confirmed afterwards is not the opener's any more.
  if (window() && !window()->isHidden() && !isVisibleTo(window())) {
    arreterMinuteurs();
    _arrete = true;
  }
}

void PaiementMobileScreen::arreterMinuteurs() {
  _minuteur.arreter();
  _sondage.arreter();
}

void PaiementMobileScreen::_calculerResteAPayer() {
  const double saisi = lecteurNombre::lire(_montantChamp->text()).value_or(0);
  // In the currency chosen for the amount; above what is due it reads below zero.
  const ecartPaiement::Ecart e =
      ecartPaiement::calculer(saisi, _deviseChoix->currentText(), _montant, _devise, taux());
  _reste->setText(QStringLiteral("Reste à payer: ") + montants::formatMontant(-e.montant(), e.devise));
  const qint64 centimes = -e.centimes;
  const char* role = centimes < 0 ? "erreur" : centimes == 0 ? "succes" : "attention";
  theme::marquer(_reste, "role", QString::fromLatin1(role));
}

void PaiementMobileScreen::_convertirMontant(const QString& devise) {
  const double saisi = lecteurNombre::lire(_montantChamp->text()).value_or(0);
  const double t = taux();
  if (saisi > 0 && t > 0) {
    if (devise == QLatin1String("FC"))
      _montantChamp->setText(montants::formatFr(saisi * t));
    else if (devise == QLatin1String("USD"))
      _montantChamp->setText(montants::formatFr(saisi / t));
  }
  _calculerResteAPayer();
}

void PaiementMobileScreen::poser(const QString& phase, const QString& message, bool occupe) {
  _phase = phase;
  _message = message;
  _occupe = occupe;
  majAffichage();
}

void PaiementMobileScreen::majAffichage() {
  _statut->poser(couleurPhase(_phase, _occupe), _message, iconePhase(_phase),
                 _compteARebours >= 1 ? QString::number(_compteARebours) + QStringLiteral(" s") : QString(),
                 _occupe);
  _confirmer->setOccupe(_occupe);
  // Once the payer is charged, only the recording may be retried: a new request would charge again.
  if (_paye) _confirmer->setEnabled(false);
  _reverifier->setVisible(_peutReverifier && !_occupe);
  Q_EMIT etatChange();
}

void PaiementMobileScreen::_confirmerPaiement() {
  if (_occupe || _paye) return;
  _arrete = false;
  _peutReverifier = false;
  const QString champ = _telephone->text();
  const QString telephone = champ.size() > 8 ? champ.right(9) : champ;
  if (champ.isEmpty()) {
    _message = QStringLiteral("Veuillez remplir tous les champs obligatoires");
    majAffichage();
    return;
  }
  lecteurNombre::ReglesMontant paiement;
  paiement.nonNul = true;
  QString refus;
  const std::optional<double> saisi =
      erreurChamp::lireMontant(_montantChamp, QStringLiteral("Montant à payer"), paiement, &refus);
  if (!saisi) {
    _message = lecteurNombre::refusAvecRaison(QStringLiteral("Montant invalide"), refus);
    majAffichage();
    return;
  }
  // Without its finisher a parking payment would take the money and leave the ticket open.
  if (_parking && !_action) {
    _message = QStringLiteral(
        "Paiement impossible : la sortie du parking ne pourrait pas être enregistrée. Aucune demande "
        "n'a été envoyée.");
    majAffichage();
    return;
  }
  poser(QStringLiteral("envoi"), QStringLiteral("Envoi de la demande de paiement…"), true);
  lancerTache(envoyer(telephone, *saisi, _deviseChoix->currentText()),
              QStringLiteral("Paiement mobile money"));
}

QCoro::Task<> PaiementMobileScreen::envoyer(QString telephone, double montant, QString devise) {
  QPointer<PaiementMobileScreen> self(this);
  passerelleMobileMoney::DemandePaiement d;
  d.montant = montant;
  d.telephone = telephone;
  d.codeDevise = devise == QLatin1String("FC") ? QStringLiteral("CDF") : devise;
  d.nom = _nomClient;
  d.modePaiement = _modePaiement;
  d.reference = QStringLiteral("FS") + horloge::maintenant().toString(formatsDate::kHorodatage);
  d.montantTotal = _montant;
  _montantEnvoye = montant;
  _deviseEnvoyee = devise;
  const ReponseServeur rep = co_await passerelleMobileMoney::demander(d);
  if (!self) co_return;
  if (!rep.ok()) {
    poser(QStringLiteral("envoi"),
          QStringLiteral("Erreur! Veuillez vérifier votre connexion internet, puis réessayez."), false);
    co_return;
  }
  const QJsonDocument doc = QJsonDocument::fromJson(rep.corps);
  if (!doc.isObject()) {
    poser(QStringLiteral("envoi"), QStringLiteral("Format de réponse invalide"), false);
    co_return;
  }
  const QJsonObject o = doc.object();
  if (o.value(QStringLiteral("ResponseStatus")).toVariant().toString() != QLatin1String("Success")) {
    const QString erreur = o.value(QStringLiteral("ResponseError")).toVariant().toString();
    poser(QStringLiteral("envoi"), erreur.isEmpty() ? QStringLiteral("Échec du paiement") : erreur, false);
    co_return;
  }
  _transactionId = o.value(QStringLiteral("TransactionID")).toVariant().toString();
  if (_transactionId.isEmpty()) {
    poser(QStringLiteral("pin"), QStringLiteral("TransactionID non reçu"), false);
    co_return;
  }
  poser(QStringLiteral("pin"),
        QStringLiteral("En attente du PIN — le client doit valider sur son téléphone."), true);
  _startTransactionCheck();
}

void PaiementMobileScreen::_startTransactionCheck() {
  _arrete = false;
  _startCountdown();
  _sondage.demarrer(horloge::delaiMs(5000));
}

void PaiementMobileScreen::_startCountdown() {
  _compteARebours = 60;
  _minuteur.demarrer(horloge::delaiMs(1000));
  majAffichage();
}

QCoro::Task<> PaiementMobileScreen::sonder() {
  if (_arrete) {
    _sondage.arreter();
    co_return;
  }
  if (_pollEnCours) co_return;
  _pollEnCours = true;
  QPointer<PaiementMobileScreen> self(this);
  ReponseServeur rep = co_await passerelleMobileMoney::statut(_transactionId);
  if (!self) co_return;
  _pollEnCours = false;
  if (_arrete || !rep.ok() || !rep.lireJson()) co_return;  // the next tick asks again
  const QJsonValue code = rep.json.value(QStringLiteral("code"));
  const QString message = rep.json.value(QStringLiteral("message")).toString();
  if (code.isString() && code.toString() == QLatin1String("0")) {
    arreterMinuteurs();
    _arrete = true;
    _paye = true;
    _phase = QStringLiteral("succes");
    try {
      LecteurSon::instance().jouer(_son);
    } catch (const std::exception& e) {
      Avis::erreur(QStringLiteral("Erreur son : ") + texteErreur(e), 2000);
    }
    poser(QStringLiteral("succes"), message.isEmpty() ? QStringLiteral("Paiement réussi") : message, false);
    co_await finaliser();
    co_return;
  }
  if (code.isString() && code.toString() == QLatin1String("1")) {
    arreterMinuteurs();
    _arrete = true;
    _peutReverifier = false;
    poser(QStringLiteral("echec"), message.isEmpty() ? QStringLiteral("Paiement échoué") : message, false);
    co_return;
  }
  poser(QStringLiteral("reseau"),
        message.isEmpty() ? QStringLiteral("Validation par le réseau en cours…") : message, true);
}

QCoro::Task<> PaiementMobileScreen::finaliser() {
  QPointer<PaiementMobileScreen> self(this);
  bool enregistre = true;
  if (_action) {
    try {
      enregistre = co_await _action(_montantEnvoye, _deviseEnvoyee);
    } catch (const std::exception& e) {
      qWarning().noquote() << (_parking ? QStringLiteral("Erreur finalisation parking: ")
                                        : QStringLiteral("Erreur finalisation (onFinalize): ")) +
                                  texteErreur(e);
      enregistre = false;
    }
  }
  if (!self) co_return;
  _enregistre = enregistre;
  if (enregistre) {
    if (_ouvrirRecu && !_parking)
      Navigateur::de(this)->replace(QStringLiteral("ImprimerScreen"));
    else
      Navigateur::de(this)->back();
    co_return;
  }
  // The customer paid: the record must not be lost, nor the receipt claim one that is not there.
  const QString titre = !_titreNonEnregistre.isEmpty() ? _titreNonEnregistre
                        : _parking                     ? QStringLiteral("Sortie non enregistrée")
                                                       : QStringLiteral("Vente non enregistrée");
  const QString texte =
      !_texteNonEnregistre.isEmpty() ? _texteNonEnregistre
      : _parking                     ? QStringLiteral(
                                           "Le paiement de la transaction %1 est confirmé, mais la sortie du parking n'a pas "
                                                               "été enregistrée. Le ticket reste ouvert.")
                 : QStringLiteral(
                       "Le paiement de la transaction %1 est confirmé, mais la vente n'a pas "
                       "été enregistrée. Le panier reste ouvert.");
  auto* boite =
      new QMessageBox(QMessageBox::Warning, titre, texte.arg(_transactionId), QMessageBox::NoButton, this);
  boite->setObjectName(!_titreNonEnregistre.isEmpty() ? QStringLiteral("paiementNonEnregistre")
                       : _parking                     ? QStringLiteral("sortieNonEnregistree")
                                                      : QStringLiteral("venteNonEnregistree"));
  boite->setAttribute(Qt::WA_DeleteOnClose);
  boite->setTextFormat(Qt::PlainText);
  QPushButton* encore = boite->addButton(QStringLiteral("Finaliser à nouveau"), QMessageBox::AcceptRole);
  encore->setObjectName(QStringLiteral("finaliserANouveau"));
  boite->addButton(QStringLiteral("Fermer"), QMessageBox::RejectRole)
      ->setObjectName(QStringLiteral("fermerMessage"));
  connect(encore, &QPushButton::clicked, this,
          [this] { lancerTache(finaliser(), QStringLiteral("Finalisation après paiement mobile")); });
  boite->open();
}

QCoro::Task<> PaiementMobileScreen::annuler() {
  QPointer<PaiementMobileScreen> self(this);
  // The payer was charged and nothing is recorded yet: leaving loses the record of that money.
  if (_paye && !_enregistre) {
    const bool quitter = co_await questionConfirmation::demander(
        this, QStringLiteral("quitterSansEnregistrer"), QStringLiteral("Paiement non enregistré"),
        QStringLiteral(
            "Le paiement de la transaction %1 est confirmé mais n'est pas enregistré. Quitter quand "
            "même ?")
            .arg(_transactionId),
        QStringLiteral("Rester"), QStringLiteral("Quitter"));
    if (!self || !quitter) co_return;
  }
  if (auto* nav = Navigateur::de(this)) nav->back();
}

void PaiementMobileScreen::_resumeCheck() {
  if (_transactionId.isEmpty() || _occupe) return;
  _peutReverifier = false;
  _arrete = false;
  poser(QStringLiteral("reseau"), QStringLiteral("Nouvelle vérification en cours…"), true);
  _startTransactionCheck();
}

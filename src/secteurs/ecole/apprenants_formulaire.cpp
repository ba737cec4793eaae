#include "secteurs/ecole/apprenants_formulaire.h"

#include <QApplication>
#include <QCompleter>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/annee_scolaire.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "core/termes_secteur.h"
#include "documents/photo_picker_avatar.h"
#include "secteurs/ecole/apprenants.h"
#include "secteurs/ecole/section_option_classe_selector.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/libelle.h"
#include "ui/surface.h"
#include "ui/voile.h"

namespace apprenantsFormulaire {
namespace {
// Columns of the form in the order of the sheet: the text ones are written as typed.
struct Champ {
  const char* colonne;
  const char* libelle;
  bool lectureSeule;
  bool requis;
};
const Champ kChamps[] = {
    {"nom", "Nom", false, true},
    {"postnom", "Postnom", false, false},
    {"prenom", "Prénom", false, true},
    {"sexe", "Genre", true, true},
    {"lieu_naissance", "Lieu de naissance", false, false},
    {"date_naissance", "Date de naissance", true, true},
    {"code", "Matricule", true, false},
    {"nom_pere", "Nom du père", false, false},
    {"nom_mere", "Nom de la mère", false, false},
    {"tel_mere", "Téléphone mère", false, false},
    {"tel_pere", "Téléphone père", false, false},
    {"tutaire", "Responsable direct", false, true},
    {"tel_tutaire", "Téléphone du Responsable direct", false, true},
    {"adresse", "Adresse", false, true},
    {"email", "Email Responsable direct", false, false},
    {"ecole_provenance", "École de provenance", false, false},
    {"date_entree", "Date d'entrée", true, true},
    {"annee_entree", "", true, true},
    {"tot_frais", "Total frais", false, false},
    {"paye", "Payé", true, false},
};

// An editable field: the plain writing the reader takes back.
QString nombre(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return QStringLiteral("0.00");
  if (const auto n = lecteurNombre::nombreNatif(v)) return QString::number(*n, 'f', 2);
  const QString t = v.toString();
  return t.isEmpty() ? QStringLiteral("0.00") : t;
}

// The online save's wait: the server's answer closes it, nothing else.
class Attente : public QDialog {
 public:
  using QDialog::QDialog;
  void reject() override {}
};

// The matricule the form showed when no pupil of the firm holds it, else the next free one of the
// clock, moved on by a second at a time.
QString matriculeLibre(const QString& idm, const QString& propose) {
  const auto libre = [&idm](const QString& m) {
    return DatabaseService::instance()
        .rawQuery(QStringLiteral("SELECT 1 FROM apprenants WHERE idm=? AND code=? LIMIT 1"), {idm, m})
        .isEmpty();
  };
  if (!propose.trimmed().isEmpty() && libre(propose)) return propose;
  QDateTime t = horloge::maintenant();
  for (int i = 0; i < 100000; ++i) {
    const QString m = t.toString(formatsDate::kHorodatageCourt);
    if (libre(m)) return m;
    t = t.addSecs(1);
  }
  throw ErreurMeruva(QStringLiteral("Aucun matricule libre."));
}

// "Total frais (USD)": the pupil's own fee counts in the firm's currency.
QString libelleChamp(const Champ& c) {
  const QString libelle = QString::fromUtf8(c.libelle);
  const QString devise = PreferencesStore::instance().texte(QStringLiteral("devise")).trimmed();
  if (qstrcmp(c.colonne, "tot_frais") != 0 || devise.isEmpty()) return libelle;
  return libelle + QStringLiteral(" (") + devise + u')';
}
}  // namespace
}  // namespace apprenantsFormulaire

FormulaireApprenant::FormulaireApprenant(ApprenantsScreen* registre, const std::optional<Row>& apprenant)
    : QDialog(registre ? registre->window() : nullptr, Qt::FramelessWindowHint | Qt::Dialog),
      _registre(registre),
      _ligne(apprenant.value_or(Row())),
      _edition(apprenant.has_value()) {
  setObjectName(QStringLiteral("FormulaireApprenant"));
  setAttribute(Qt::WA_StyledBackground);
  setAttribute(Qt::WA_DeleteOnClose);
  setProperty("role", "feuille");
  setModal(true);
  auto* col = disposition::colonne(this, {16, 8, 16, 12});
  auto* poignee = new QLabel(this);
  poignee->setProperty("role", "poignee");
  poignee->setFixedSize(48, 5);
  col->addWidget(poignee, 0, Qt::AlignHCenter);
  auto* entete = new QHBoxLayout;
  auto* titre = new QLabel(
      _edition ? QStringLiteral("Modifier") : QStringLiteral("Ajouter un ") + TermesSecteur::etudiantMin(),
      this);
  titre->setObjectName(QStringLiteral("titreFormulaire"));
  titre->setProperty("role", "titre");
  entete->addWidget(titre, 1);
  auto* fermer = bouton::outil(QStringLiteral("✕"), QStringLiteral("Fermer"), this,
                               QStringLiteral("fermerFormulaire"), "icone");
  connect(fermer, &QToolButton::clicked, this, &QDialog::reject);
  entete->addWidget(fermer);
  col->addLayout(entete);

  auto* defile = defilement::zone(this);
  auto* corps = surface::fond(defile, "transparent");
  auto* form = new QVBoxLayout(corps);
  form->setSpacing(6);

  _avatar = new PhotoPickerAvatar(
      enTexte::champ(_ligne, "photo_url"), enTexte::champ(_ligne, "photo"),
      ApprenantsScreen::initialesApprenant(_ligne), 46, [this](const QString& f) { _photoChoisie = f; },
      corps);
  _avatar->setObjectName(QStringLiteral("photoApprenant"));
  form->addWidget(_avatar, 0, Qt::AlignHCenter);
  auto* legende = libelle::simple(QStringLiteral("Touchez pour ajouter / modifier la photo"), corps, "petit");
  form->addWidget(legende, 0, Qt::AlignHCenter);

  for (const apprenantsFormulaire::Champ& c : apprenantsFormulaire::kChamps) {
    const QString colonne = QString::fromLatin1(c.colonne);
    QString libelle = apprenantsFormulaire::libelleChamp(c);
    if (colonne == QLatin1String("annee_entree"))
      libelle = TermesSecteur::annee() + QStringLiteral(" d'entrée");
    QLineEdit* e = ajouterChamp(colonne, libelle, c.lectureSeule);
    auto* etiquette = new QLabel(libelle + (c.requis ? QStringLiteral(" *") : QString()), corps);
    etiquette->setBuddy(e);
    form->addWidget(etiquette);
    form->addWidget(e);
    if (colonne == QLatin1String("code")) {
      // The class placement comes right after the matricule.
      _selecteur = new SectionOptionClasseSelector(true, enTexte::champ(_ligne, "section"),
                                                   enTexte::champ(_ligne, "optiona"),
                                                   enTexte::champ(_ligne, "classe"), corps);
      _selecteur->setObjectName(QStringLiteral("selecteurFormulaire"));
      for (const char* n : {"section", "optiona", "classe"}) {
        auto* cache = ajouterChamp(QString::fromLatin1(n), QString(), true);
        cache->hide();
      }
      connect(_selecteur, &SectionOptionClasseSelector::selectionChangee, this,
              [this](const QString& s, const QString& o, const QString& cl) {
                _champs.value(QStringLiteral("section"))->setText(s);
                _champs.value(QStringLiteral("optiona"))->setText(o);
                _champs.value(QStringLiteral("classe"))->setText(cl);
              });
      form->addWidget(_selecteur);
    }
  }
  QLineEdit* provenance = _champs.value(QStringLiteral("ecole_provenance"));
  provenance->setPlaceholderText(QStringLiteral("École d'où vient l'élève"));
  auto* suggestions =
      new QCompleter(registre ? registre->suggestionsProvenance() : QStringList(), provenance);
  suggestions->setCaseSensitivity(Qt::CaseInsensitive);
  suggestions->setFilterMode(Qt::MatchContains);
  provenance->setCompleter(suggestions);
  for (const char* t : {"tel_mere", "tel_pere", "tel_tutaire"})
    _champs.value(QString::fromLatin1(t))->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  _champs.value(QStringLiteral("tot_frais"))->setInputMethodHints(Qt::ImhFormattedNumbersOnly);

  // Read-only fields open their choosers on a click.
  for (const QString& c : {QStringLiteral("sexe"), QStringLiteral("date_naissance"),
                           QStringLiteral("date_entree"), QStringLiteral("annee_entree")})
    _champs.value(c)->installEventFilter(this);

  // Starting values: the row as stored, or a new pupil's.
  for (auto it = _champs.cbegin(); it != _champs.cend(); ++it) {
    const QString& c = it.key();
    if (c == QLatin1String("tot_frais") || c == QLatin1String("paye"))
      it.value()->setText(_edition ? apprenantsFormulaire::nombre(_ligne.value(c)) : QStringLiteral("0.00"));
    else if (_edition)
      it.value()->setText(_ligne.value(c).toString());
  }
  if (!_edition) {
    _champs.value(QStringLiteral("code"))->setText(ApprenantsScreen::_genMatricule());
    const QString annee = anneeScolaire::courante();
    if (_champs.value(QStringLiteral("annee_entree"))->text().isEmpty())
      _champs.value(QStringLiteral("annee_entree"))->setText(annee);
  }
  for (const char* n : {"nom", "prenom"})
    connect(_champs.value(QString::fromLatin1(n)), &QLineEdit::textChanged, this, [this] { majInitiales(); });

  form->addStretch(1);
  defile->setWidget(corps);
  col->addWidget(defile, 1);
  _erreur = new QLabel(this);
  _erreur->setObjectName(QStringLiteral("erreurFormulaire"));
  _erreur->setProperty("role", "erreur");
  _erreur->setTextFormat(Qt::PlainText);
  _erreur->setWordWrap(true);
  _erreur->hide();
  col->addWidget(_erreur);
  auto* boutons = new QHBoxLayout;
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), this, "discret", QStringLiteral("annuler"));
  connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
  _enregistrer =
      bouton::simple(QStringLiteral("Enregistrer"), this, "primaire", QStringLiteral("enregistrer"));
  connect(_enregistrer, &QPushButton::clicked, this,
          [this] { lancerTache(enregistrer(), QStringLiteral("Enregistrement d'un apprenant")); });
  boutons->addStretch(1);
  boutons->addWidget(annuler);
  boutons->addWidget(_enregistrer);
  col->addLayout(boutons);
  clavier::retour(this);

  if (registre) {
    const QRect g = registre->window()->geometry();
    const int h = g.height() * 9 / 10;
    setGeometry(g.x(), g.bottom() - h, g.width(), h);
  }
}

QLineEdit* FormulaireApprenant::ajouterChamp(const QString& colonne, const QString& libelle,
                                             bool lectureSeule) {
  auto* e = new QLineEdit(this);
  e->setObjectName(QStringLiteral("champ_") + colonne);
  e->setReadOnly(lectureSeule);
  e->setAccessibleName(libelle);
  _champs.insert(colonne, e);
  return e;
}

void FormulaireApprenant::majInitiales() {
  Row r{{QStringLiteral("nom"), _champs.value(QStringLiteral("nom"))->text()},
        {QStringLiteral("prenom"), _champs.value(QStringLiteral("prenom"))->text()}};
  _avatar->setParametres(enTexte::champ(_ligne, "photo_url"), enTexte::champ(_ligne, "photo"),
                         ApprenantsScreen::initialesApprenant(r));
}

bool FormulaireApprenant::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::MouseButtonRelease ||
      (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space)) {
    if (o == _champs.value(QStringLiteral("sexe"))) {
      choisirGenre();
      return true;
    }
    for (const char* d : {"date_naissance", "date_entree"})
      if (o == _champs.value(QString::fromLatin1(d))) {
        lancerTache(choisirDate(QString::fromLatin1(d)), QStringLiteral("Date d'un apprenant"));
        return true;
      }
    if (o == _champs.value(QStringLiteral("annee_entree"))) {
      lancerTache(choisirAnneeEntree(), QStringLiteral("Année d'entrée"));
      return true;
    }
  }
  return QDialog::eventFilter(o, e);
}

void FormulaireApprenant::choisirGenre() {
  auto* d = new QDialog(this, Qt::FramelessWindowHint | Qt::Dialog);
  d->setObjectName(QStringLiteral("choixGenre"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setAttribute(Qt::WA_StyledBackground);
  d->setProperty("role", "feuille");
  d->setModal(true);
  auto* l = new QVBoxLayout(d);
  auto* t = libelle::simple(QStringLiteral("Choisissez le genre"), d, "sous-titre");
  l->addWidget(t);
  for (const QString& g : {QStringLiteral("M"), QStringLiteral("F")}) {
    auto* b = bouton::simple(g, d, "secondaire", QStringLiteral("genre_") + g);
    connect(b, &QPushButton::clicked, d, [this, d, g] {
      _champs.value(QStringLiteral("sexe"))->setText(g);
      d->accept();
    });
    l->addWidget(b);
  }
  clavier::retour(d);
  const QRect g = geometry();
  d->setGeometry(g.x(), g.bottom() - 170, g.width(), 170);
  d->open();
}

QCoro::Task<> FormulaireApprenant::choisirDate(QString colonne) {
  QPointer<FormulaireApprenant> self(this);
  const bool naissance = colonne == QLatin1String("date_naissance");
  const QDate aujourdhui = horloge::maintenant().date();
  const auto d = co_await dialogueDate::choisir(
      this, naissance ? QStringLiteral("Date de naissance") : QStringLiteral("Date d'entrée"), aujourdhui,
      QDate(1900, 1, 1), naissance ? aujourdhui : QDate(2101, 1, 1));
  if (!self || !d) co_return;
  _champs.value(colonne)->setText(d->toString(formatsDate::kJourStocke));
}

QCoro::Task<> FormulaireApprenant::choisirAnneeEntree() {
  if (_anneesEnCours || !_registre) co_return;
  QPointer<FormulaireApprenant> self(this);
  _anneesEnCours = true;
  QLineEdit* champ = _champs.value(QStringLiteral("annee_entree"));
  champ->setPlaceholderText(QStringLiteral("…"));
  Rows annees;
  bool lu = true;
  try {
    annees = co_await _registre->ecole().getAnnees();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Années scolaires non chargées : ") + texteErreur(e);
    lu = false;
  }
  if (!self) co_return;
  _anneesEnCours = false;
  champ->setPlaceholderText(QString());
  if (!lu) co_return;
  if (annees.isEmpty()) {
    BarreMessage::montrer(this, QStringLiteral("Aucune année d'entrée disponible."), 4000);
    co_return;
  }
  auto* d = new QDialog(this, Qt::FramelessWindowHint | Qt::Dialog);
  d->setObjectName(QStringLiteral("choixAnnee"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setAttribute(Qt::WA_StyledBackground);
  d->setProperty("role", "feuille");
  d->setModal(true);
  auto* l = new QVBoxLayout(d);
  auto* t = new QLabel(QStringLiteral("Choisissez une ") + TermesSecteur::anneeScolaire().toLower(), d);
  t->setProperty("role", "sous-titre");
  l->addWidget(t);
  auto* liste = new QListWidget(d);
  liste->setObjectName(QStringLiteral("listeAnnees"));
  for (const Row& a : annees) {
    auto* it = new QListWidgetItem(
        enTexte::champ(a, "code") + QStringLiteral(" - ") + enTexte::champ(a, "nom"), liste);
    it->setData(Qt::UserRole, enTexte::champ(a, "code"));
  }
  connect(liste, &QListWidget::itemClicked, d, [champ, d](QListWidgetItem* it) {
    champ->setText(it->data(Qt::UserRole).toString());
    d->accept();
  });
  l->addWidget(liste, 1);
  clavier::retour(d);
  const QRect g = geometry();
  const int h = g.height() * 7 / 10;
  d->setGeometry(g.x(), g.bottom() - h, g.width(), h);
  d->open();
}

std::optional<Row> FormulaireApprenant::valeurs() {
  const auto t = [this](const char* c) { return _champs.value(QString::fromLatin1(c))->text(); };
  for (const char* c : {"nom", "prenom", "sexe", "date_naissance", "classe", "section", "optiona",
                        "annee_entree", "adresse", "date_entree", "tel_tutaire", "tutaire"})
    if (t(c).isEmpty()) {
      if (_registre) _registre->showMyModal(QStringLiteral("Veuillez remplir les champs obligatoires."));
      return std::nullopt;
    }
  Row v;
  for (const apprenantsFormulaire::Champ& c : apprenantsFormulaire::kChamps) {
    const QString col = QString::fromLatin1(c.colonne);
    if (col != QLatin1String("tot_frais") && col != QLatin1String("paye"))
      v.insert(col, _champs.value(col)->text());
  }
  for (const char* n : {"section", "optiona", "classe"}) v.insert(QString::fromLatin1(n), t(n));
  // An empty total is no fee; "Payé" only shows what the payments made.
  QString refus;
  const std::optional<double> total = erreurChamp::lireMontant(_champs.value(QStringLiteral("tot_frais")),
                                                               QStringLiteral("Total frais"), &refus);
  if (!total) {
    _erreur->setText(refus);
    _erreur->show();
    return std::nullopt;
  }
  v.insert(QStringLiteral("tot_frais"), *total);
  v.insert(QStringLiteral("paye"), lecteurNombre::lire(t("paye")).value_or(0.0));
  QString matricule = t("code").trimmed();
  if (matricule.isEmpty())
    matricule = _edition ? enTexte::champ(_ligne, "code") : ApprenantsScreen::_genMatricule();
  v.insert(QStringLiteral("code"), matricule);
  return v;
}

QCoro::Task<> FormulaireApprenant::enregistrer() {
  if (_enregistrement || !_registre) co_return;
  QPointer<FormulaireApprenant> self(this);
  QPointer<ApprenantsScreen> registre = _registre;
  _erreur->hide();
  std::optional<Row> lues = valeurs();
  if (!lues) co_return;
  Row v = *lues;
  const bool online = PreferencesStore::instance().texte(QStringLiteral("internet_only"),
                                                         QStringLiteral("non")) == QLatin1String("oui");
  QString matricule = v.value(QStringLiteral("code")).toString();
  _enregistrement = true;
  _enregistrer->setEnabled(false);

  QPointer<QDialog> attente;
  if (online) {
    QDialog* d = new apprenantsFormulaire::Attente(this);
    d->setObjectName(QStringLiteral("attenteApprenant"));
    d->setModal(true);
    d->setAttribute(Qt::WA_DeleteOnClose);
    auto* l = new QHBoxLayout(d);
    l->addWidget(new QLabel(QStringLiteral("Veuillez patienter..."), d));
    attente = d;
    d->open();
  }
  QString photo = enTexte::champ(_ligne, "photo");
  if (photo.isEmpty()) photo = QStringLiteral("no");
  if (!_photoChoisie.isEmpty()) {
    try {
      if (online)
        photo = co_await registre->ecole().uploadPhotoOnline(matricule, _photoChoisie);
      else
        photo = ApprenantsScreen::_persistApprenantPhoto(_photoChoisie);
    } catch (const std::exception& e) {
      if (registre)
        BarreMessage::montrer(registre, QStringLiteral("Photo non enregistrée : ") + texteErreur(e));
    }
    if (!self) co_return;
  }
  v.insert(QStringLiteral("photo"), photo);

  bool fait = false;
  if (online) {
    try {
      if (!_edition) {
        const Row rep = co_await registre->ecole().addApprenantOnline(v);
        const QString code = rep.value(QStringLiteral("code")).toString();
        if (!code.isEmpty()) matricule = code;
        v.insert(QStringLiteral("code"), matricule);
      } else {
        co_await registre->ecole().updateApprenantOnline(matricule, v);
      }
      if (registre) co_await registre->inscriptions().assurerInscriptionCourante(v);
      fait = true;
    } catch (const std::exception& e) {
      if (self) {
        _erreur->setText(QStringLiteral("Erreur : ") + texteErreur(e));
        _erreur->show();
        if (registre) BarreMessage::montrer(registre, QStringLiteral("Erreur : ") + texteErreur(e));
      }
    }
    if (attente) attente->accept();
    if (!self) co_return;
    if (fait) {
      close();
      if (registre) {
        co_await registre->rafraichirDonnees();
        if (registre) Avis::succes(TermesSecteur::etudiant() + QStringLiteral(" enregistré ✔"));
      }
      co_return;
    }
  } else {
    if (_edition) v.insert(QStringLiteral("id"), _ligne.value(QStringLiteral("id")));
    fait = co_await registre->addOrUpdateApprenant(v, _edition);
    if (!self) co_return;
    if (fait) {
      close();
      co_return;
    }
  }
  _enregistrement = false;
  _enregistrer->setEnabled(true);
}

// ---- the register's side of the form

FormulaireApprenant* ApprenantsScreen::showApprenantDialog(std::optional<Row> apprenant) {
  auto* f = new FormulaireApprenant(this, apprenant);
  poserVoile(f);
  f->open();
  return f;
}

QString ApprenantsScreen::_genMatricule() {
  return horloge::maintenant().toString(formatsDate::kHorodatageCourt);
}

QStringList ApprenantsScreen::suggestionsProvenance() const {
  QSet<QString> vus;
  for (const Row& r : _rows) {
    const QString e = r.value(QStringLiteral("ecole_provenance")).toString().trimmed();
    if (!e.isEmpty()) vus.insert(e);
  }
  QStringList l(vus.begin(), vus.end());
  l.sort();
  return l;
}

QCoro::Task<bool> ApprenantsScreen::addOrUpdateApprenant(Row row, bool isUpdate) {
  QPointer<ApprenantsScreen> self(this);
  auto& p = PreferencesStore::instance();
  const QString idm = p.texte(QStringLiteral("idm"), QStringLiteral("no"));
  const QString idsuc = p.texte(QStringLiteral("idsuc"), QStringLiteral("no"));
  auto& db = DatabaseService::instance();
  QString message;
  try {
    co_await db.database();
    if (isUpdate) {
      const QVariant id = row.value(QStringLiteral("id"));
      if (!db.rawQuery(
                 QStringLiteral("SELECT 1 FROM apprenants WHERE idm=? AND id_suc=? AND status='0' AND code=? "
                                "AND id<>? LIMIT 1"),
                 {idm, idsuc, row.value(QStringLiteral("code")), id})
               .isEmpty()) {
        showMyModal(QStringLiteral("Le code existe déjà."));
        co_return false;
      }
      row.insert(QStringLiteral("idm"), idm);
      row.insert(QStringLiteral("id_suc"), idsuc);
      Row valeurs = row;
      valeurs.remove(QStringLiteral("id"));
      db.update(QStringLiteral("apprenants"), valeurs, QStringLiteral("id=?"), {id});
      message = TermesSecteur::etudiant() + QStringLiteral(" modifié avec succès!");
    } else {
      if (!db.rawQuery(
                 QStringLiteral("SELECT 1 FROM apprenants WHERE idm=? AND id_suc=? AND status='0' AND nom=? "
                                "AND postnom=? AND prenom=? LIMIT 1"),
                 {idm, idsuc, row.value(QStringLiteral("nom")), row.value(QStringLiteral("postnom")),
                  row.value(QStringLiteral("prenom"))})
               .isEmpty()) {
        showMyModal(QStringLiteral("Un ") + TermesSecteur::etudiantMin() +
                    QStringLiteral(" avec ces informations existe déjà."));
        co_return false;
      }
      row.insert(QStringLiteral("idm"), idm);
      row.insert(QStringLiteral("id_suc"), idsuc);
      row.insert(QStringLiteral("code"),
                 apprenantsFormulaire::matriculeLibre(idm, row.value(QStringLiteral("code")).toString()));
      row.remove(QStringLiteral("id"));
      db.insert(QStringLiteral("apprenants"), row, Conflit::Replace);
      message = TermesSecteur::etudiant() + QStringLiteral("(e) ") +
                row.value(QStringLiteral("nom")).toString() + QStringLiteral(" enregistré(e) avec succès!");
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Fiche non enregistrée : ") + texteErreur(e);
    if (self) {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<FormulaireApprenant*>(w); f && f->isVisible())
          if (auto* l = f->findChild<QLabel*>(QStringLiteral("erreurFormulaire"))) {
            l->setText(QStringLiteral("Erreur : ") + texteErreur(e));
            l->show();
          }
      BarreMessage::montrer(this, QStringLiteral("Erreur : ") + texteErreur(e));
    }
    co_return false;
  }
  if (!self) co_return true;
  showMyModal(message);
  const QString matricule = row.value(QStringLiteral("code")).toString();
  try {
    co_await _inscriptions.assurerInscriptionCourante(row);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Inscription de l'année en cours non assurée : ") + texteErreur(e);
    co_return true;
  }
  if (!self) co_return true;
  lancerTache(envoiApprenants1(matricule), QStringLiteral("Envoi d'un apprenant"));
  lancerTache(rafraichirDonnees(), QStringLiteral("Registre des apprenants"));
  co_return true;
}

QString ApprenantsScreen::_persistApprenantPhoto(const QString& fichier) {
  // The photo exchange reads the same folder.
  const QString dossier = EcoleDataService::dossierPhotos();
  if (!QDir().mkpath(dossier)) throw ErreurMeruva(QStringLiteral("Dossier des photos inaccessible."));
  const QString copie =
      dossier + QStringLiteral("/apr_") + QString::number(horloge::epochMs()) + QStringLiteral(".jpg");
  QFile::remove(copie);
  if (!QFile::copy(fichier, copie)) throw ErreurMeruva(QStringLiteral("Copie de la photo impossible."));
  return copie;
}

QDialog* ApprenantsScreen::_confirmDeleteApprenant(const Row& row) {
  auto* d = new QDialog(window());
  d->setObjectName(QStringLiteral("confirmerSuppression"));
  d->setWindowTitle(QStringLiteral("Confirmer la suppression"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setModal(true);
  auto* l = disposition::colonne(d, {20, 16, 20, 16});
  auto* t = libelle::simple(QStringLiteral("Confirmer la suppression"), d, "titre");
  l->addWidget(t);
  l->addWidget(new QLabel(QStringLiteral("Êtes-vous sûr de vouloir supprimer cet ") +
                              TermesSecteur::etudiantMin() + QStringLiteral(" ?"),
                          d));
  auto* b = new QHBoxLayout;
  b->addStretch(1);
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annuler"));
  connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  auto* supprimer = bouton::simple(QStringLiteral("Supprimer"), d, "danger", QStringLiteral("supprimer"));
  QPointer<ApprenantsScreen> self(this);
  connect(supprimer, &QPushButton::clicked, d, [self, d, row] {
    lancerTache(
        [](QPointer<ApprenantsScreen> self, QPointer<QDialog> d, Row row) -> QCoro::Task<> {
          if (!self) co_return;
          co_await self->deleteApprenant(row.value(QStringLiteral("id")).toString(),
                                         row.value(QStringLiteral("code")).toString());
          if (self && d) d->accept();
        }(self, d, row),
        QStringLiteral("Suppression d'un apprenant"));
  });
  b->addWidget(annuler);
  b->addWidget(supprimer);
  l->addLayout(b);
  poserVoile(d);
  d->open();
  return d;
}

QCoro::Task<> ApprenantsScreen::deleteApprenant(QString id, QString code) {
  QPointer<ApprenantsScreen> self(this);
  auto& p = PreferencesStore::instance();
  const QString role = p.texte(QStringLiteral("role"), QStringLiteral("no"));
  const bool online = p.texte(QStringLiteral("internet_only"), QStringLiteral("non")) == QLatin1String("oui");
  if (role != QLatin1String("Admin")) {
    BarreMessage::montrer(
        this,
        QStringLiteral(
            "Vous n'êtes pas autorisé à supprimer, seul un utilisateur avec le rôle Admin peut supprimer."),
        4000);
    co_return;
  }
  try {
    if (online) {
      co_await _ecole.deleteApprenantOnline(code);
    } else {
      DatabaseService::instance().update(QStringLiteral("apprenants"), {{QStringLiteral("status"), 1}},
                                         QStringLiteral("id=?"), {id});
      lancerTache(envoiApprenants1(code), QStringLiteral("Envoi d'un apprenant"));
    }
  } catch (const std::exception& e) {
    if (self) BarreMessage::montrer(this, QStringLiteral("Erreur ") + texteErreur(e) + QLatin1Char(' '));
  }
  if (self) co_await rafraichirDonnees();
}

#include "secteurs/ecole/frais_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "clients/feuilles_clients.h"
#include "core/database_service.h"
#include "core/devises_entreprise.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/lecteur_nombre.h"
#include "core/migration_service.h"
#include "core/montants.h"
#include "core/taches.h"
#include "core/termes_secteur.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/libelle.h"
#include "ui/saisie.h"

namespace fraisScreen {
namespace {
const QString kTache = QStringLiteral("Frais");

QString montant(const Row& l) {
  return montants::formatMontant(EcoleDataService::_d(l.value(QStringLiteral("montant"))),
                                 enTexte::champ(l, "devise"));
}

}  // namespace
}  // namespace fraisScreen

FraisScreen::FraisScreen(QWidget* parent) : ListeEcoleScreen(parent) {
  setObjectName(QStringLiteral("FraisScreen"));
  _data.refresh();
  // The sector words stay those the application holds.
  construire({&EcoleDataService::getFrais,
              QStringLiteral("fraisAutres"),
              QStringLiteral("/meruva/mob/sync_frais_autres.php"),
              QStringLiteral("frais_autres"),
              QStringLiteral("Rechercher un frais..."),
              QStringLiteral("Aucun frais"),
              QStringLiteral("💵"),
              QStringLiteral("Importer les Autres Frais"),
              QStringLiteral("Exporter les Autres Frais"),
              {QStringLiteral("nom"), QStringLiteral("code")},
              {QStringLiteral("Nom"), QStringLiteral("Montant"), QStringLiteral("Code")},
              QStringLiteral("Erreur de chargement des frais : "),
              QStringLiteral("Êtes-vous sûr de vouloir supprimer ce frais ?"),
              QStringLiteral("Frais autres synchronisés en ligne avec succès !")});
}

const QStringList& FraisScreen::devises() { return devisesEntreprise::toutes(); }

QList<CelluleEcole> FraisScreen::cellules(const Row& l) const {
  return {{enTexte::champ(l, "nom"), true},
          {fraisScreen::montant(l)},
          {enTexte::champ(l, "code"), false, "discret"}};
}

CarteEcole FraisScreen::carte(const Row& l) const {
  CarteEcole c;
  c.glyphe = QStringLiteral("💵");
  c.badge = QColor(0x2E, 0x7D, 0x32);
  c.titre = enTexte::champ(l, "nom");
  c.droite = enTexte::champ(l, "code");
  c.sous = QStringLiteral("Montant: ") + fraisScreen::montant(l);
  c.roleSous = "";
  return c;
}

QCoro::Task<bool> FraisScreen::addFrais(QString nom, QString code, QString devise, QString portee,
                                        QString publicCible, double montant) {
  return ajouterLigne({{QStringLiteral("nom"), nom},
                       {QStringLiteral("code"), code},
                       {QStringLiteral("montant"), montant},
                       {QStringLiteral("devise"), devise},
                       {QStringLiteral("public_cible"), publicCible},
                       {QStringLiteral("portee_classes"), portee}});
}

QCoro::Task<> FraisScreen::updateFrais(qint64 id, QString nom, QString devise, QString portee,
                                       QString publicCible, double montant) {
  return modifierLigne(id, {{QStringLiteral("nom"), nom},
                            {QStringLiteral("montant"), montant},
                            {QStringLiteral("devise"), devise},
                            {QStringLiteral("public_cible"), publicCible},
                            {QStringLiteral("portee_classes"), portee}});
}

bool FraisScreen::montantLisible(QLineEdit* champ, double* montant) const {
  const std::optional<double> m =
      erreurChamp::lireMontant(champ, QStringLiteral("Montant"), lecteurNombre::ReglesMontant{});
  if (!m) return false;
  *montant = *m;
  return true;
}

QString FraisScreen::texteCiblage(const QStringList& codes) {
  if (codes.isEmpty()) return QStringLiteral("Toutes les ") + TermesSecteur::classes().toLower();
  return QString::number(codes.size()) + QLatin1Char(' ') + TermesSecteur::classeMin() +
         QStringLiteral("(s) sélectionnée(s)");
}

QStringList FraisScreen::decouperPortee(const QString& portee) {
  QStringList codes;
  for (const QString& p : portee.split(QLatin1Char(','))) {
    const QString c = p.trimmed();
    if (!c.isEmpty()) codes << c;
  }
  return codes;
}

QComboBox* FraisScreen::_champsCiblage(Dialogue& d, Selection selection, QString publicCible) {
  d.corps->addWidget(libelle::simple(QStringLiteral("Concerne"), d.zone, "discret"));
  auto* concerne = new QComboBox(d.zone);
  concerne->setObjectName(QStringLiteral("concerne"));
  concerne->setAccessibleName(QStringLiteral("Concerne"));
  concerne->setFocusPolicy(Qt::StrongFocus);
  concerne->addItem(QStringLiteral("Tous"), QString());
  concerne->addItem(QStringLiteral("Nouveaux inscrits"), QStringLiteral("nouveaux"));
  concerne->addItem(QStringLiteral("Anciens (réinscrits)"), QStringLiteral("anciens"));
  const int i = concerne->findData(publicCible);
  concerne->setCurrentIndex(i < 0 ? 0 : i);
  concerne->setMinimumHeight(36);
  d.corps->addWidget(concerne);
  ChampChoixEcole* portee =
      champChoix(d, QStringLiteral("S'applique à"), "porteeClasses", texteCiblage(*selection));
  QPointer<ChampChoixEcole> p(portee);
  connect(portee, &ChampChoixEcole::touche, d.d, [this, selection, p] {
    lancerTache(_choisirClasses(selection,
                                [p, selection] {
                                  if (p) p->setText(texteCiblage(*selection));
                                }),
                fraisScreen::kTache);
  });
  auto* aide =
      libelle::simple(QStringLiteral("Laissez « Toutes » et « Tous » pour un frais qui concerne tout "
                                     "l'établissement (comportement par défaut)."),
                      d.zone, "petit");
  aide->setWordWrap(true);
  d.corps->addWidget(aide);
  return concerne;
}

QCoro::Task<> FraisScreen::_choisirClasses(Selection selection, std::function<void()> apres) {
  QPointer<FraisScreen> self(this);
  Rows classes;
  try {
    classes = co_await _data.getClasses();
  } catch (const std::exception&) {
    classes.clear();  // a failed read counts as no class
  }
  if (!self) co_return;
  if (classes.isEmpty()) {
    Avis::info(QStringLiteral("Aucune ") + TermesSecteur::classeMin() + QStringLiteral(" enregistrée."),
               Avis::kDureeCourteMs, window());
    co_return;
  }
  ouvrirFeuilleClasses(classes, selection, std::move(apres));
}

void FraisScreen::ouvrirFeuilleClasses(const Rows& classes, Selection selection,
                                       std::function<void()> apres) {
  QVBoxLayout* corps = nullptr;
  QDialog* f = feuillesClients::feuille(this, QStringLiteral("choixClasses"), &corps);
  auto* titre = libelle::simple({}, f, "sous-titre");
  titre->setObjectName(QStringLiteral("titreClasses"));
  corps->addWidget(titre);
  auto* boutons = new QHBoxLayout;
  auto* tout = bouton::simple(QStringLiteral("Tout cocher"), f, {}, QStringLiteral("toutCocher"));
  auto* rien = bouton::simple(QStringLiteral("Tout décocher"), f, {}, QStringLiteral("toutDecocher"));
  boutons->addWidget(tout);
  boutons->addWidget(rien);
  boutons->addStretch();
  corps->addLayout(boutons);
  QList<QCheckBox*> cases;
  const auto majTitre = [titre, selection] {
    titre->setText(QStringLiteral("Classes concernées (") + QString::number(selection->size()) +
                   QLatin1Char(')'));
  };
  QStringList tousCodes;
  for (const Row& l : classes) {
    const QString code = enTexte::champ(l, "code");
    const QString nom = enTexte::champ(l, "nom");
    tousCodes << code;
    auto* ligne = new QWidget(f);
    auto* ll = disposition::colonne(ligne, {0, 2, 0, 2}, 0);
    auto* c = new QCheckBox(nom.isEmpty() ? code : nom, ligne);
    c->setObjectName(QStringLiteral("classe"));
    c->setProperty("code", code);
    c->setChecked(selection->contains(code));
    connect(c, &QCheckBox::toggled, f, [selection, code, majTitre](bool oui) {
      if (oui && !selection->contains(code)) selection->append(code);
      if (!oui) selection->removeAll(code);
      majTitre();
    });
    ll->addWidget(c);
    auto* petit = libelle::simple(code, ligne, "petit");
    petit->setContentsMargins(28, 0, 0, 0);
    ll->addWidget(petit);
    corps->addWidget(ligne);
    cases << c;
  }
  // The list's own copy of the boxes: the lambdas below outlive this frame.
  auto boites = std::make_shared<QList<QCheckBox*>>(cases);
  const auto resynchroniser = [boites, selection] {
    for (QCheckBox* c : *boites) {
      const QSignalBlocker b(c);
      c->setChecked(selection->contains(c->property("code").toString()));
    }
  };
  connect(tout, &QPushButton::clicked, f, [selection, tousCodes, resynchroniser, majTitre] {
    *selection = tousCodes;
    resynchroniser();
    majTitre();
  });
  connect(rien, &QPushButton::clicked, f, [selection, resynchroniser, majTitre] {
    selection->clear();
    resynchroniser();
    majTitre();
  });
  corps->addStretch();
  auto* valider = bouton::simple(QStringLiteral("Valider"), f, "primaire", QStringLiteral("valider"), 40);
  connect(valider, &QPushButton::clicked, f, &QDialog::accept);
  corps->addWidget(valider);
  majTitre();
  connect(f, &QDialog::finished, this, [apres] { apres(); });
  feuillesClients::montrer(f, this);
  if (window()) {
    const int h = window()->height() * 7 / 10;
    f->setGeometry(f->x(), f->y() + f->height() - h, f->width(), h);
  }
}

void FraisScreen::_showCategoryModal(QPointer<QLineEdit> devise) {
  QVBoxLayout* corps = nullptr;
  QDialog* f = feuillesClients::feuille(this, QStringLiteral("choixDevise"), &corps);
  auto* recherche = saisie::champ(f, QStringLiteral("rechercheDevise"), QStringLiteral("Rechercher"));
  recherche->setMinimumHeight(36);
  corps->addWidget(recherche);
  QList<QPushButton*> lignes;
  for (const QString& d : devises()) {
    auto* b = bouton::simple(d, f, {}, QStringLiteral("devise"));
    b->setFlat(true);
    b->setStyleSheet(QStringLiteral("text-align: left; padding: 10px;"));
    connect(b, &QPushButton::clicked, f, [f, devise, d] {
      if (devise) devise->setText(d);
      f->close();
    });
    corps->addWidget(b);
    lignes << b;
  }
  corps->addStretch();
  connect(recherche, &QLineEdit::textChanged, f, [lignes](const QString& t) {
    for (QPushButton* b : lignes) b->setVisible(b->text().toLower().contains(t.toLower()));
  });
  feuillesClients::montrer(f, this);
  recherche->setFocus();
}

void FraisScreen::ouvrirAjout() {
  Dialogue d = dialogue(QStringLiteral("dialogueAjout"), QStringLiteral("Ajouter Frais"),
                        QStringLiteral("Enregistrer"), "primaire", false);
  QLineEdit* nom = champ(d, QStringLiteral("Nom"), "nom");
  QLineEdit* code = champ(d, QStringLiteral("Code"), "code");
  QLineEdit* montant = champ(d, QStringLiteral("Montant"), "montant");
  montant->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  d.corps->addWidget(libelle::simple(QStringLiteral("Devise"), d.zone, "discret"));
  auto* devise = new QComboBox(d.zone);
  devise->setObjectName(QStringLiteral("devise"));
  devise->setAccessibleName(QStringLiteral("Devise"));
  devise->setFocusPolicy(Qt::StrongFocus);
  devise->setMinimumHeight(36);
  devise->addItems(devises());
  devise->setCurrentIndex(int(devises().indexOf(_derniereDevise)));
  connect(devise, &QComboBox::currentTextChanged, this, [this](const QString& t) {
    if (!t.isEmpty()) _derniereDevise = t;
  });
  d.corps->addWidget(devise);
  auto selection = std::make_shared<QStringList>();
  QComboBox* concerne = _champsCiblage(d, selection, {});
  brancherEnregistrement(
      d,
      [this, nom, code, montant, concerne, selection] {
        double m = 0;
        montantLisible(montant, &m);
        return addFrais(nom->text(), code->text(), _derniereDevise, selection->join(QLatin1Char(',')),
                        concerne->currentData().toString(), m);
      },
      [this, nom, montant] {
        if (nom->text().trimmed().isEmpty()) {
          Avis::erreur(QStringLiteral("Veuillez saisir le nom du frais"), 4000, window());
          return false;
        }
        double m = 0;
        return montantLisible(montant, &m);
      });
  d.d->open();
  nom->setFocus();
}

void FraisScreen::ouvrirModification(const Row& ligne) {
  const qint64 id = ligne.value(QStringLiteral("id")).toLongLong();
  Dialogue d = dialogue(QStringLiteral("dialogueModification"),
                        QStringLiteral("Modifier un frais : ") + enTexte::champ(ligne, "nom"),
                        QStringLiteral("Modifier"), "primaire", false);
  QLineEdit* nom = champ(d, QStringLiteral("Nom"), "nom", enTexte::champ(ligne, "nom"));
  QLineEdit* montant =
      champ(d, QStringLiteral("Montant"), "montant",
            montants::formatSimple(EcoleDataService::_d(ligne.value(QStringLiteral("montant")))));
  montant->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  ChampChoixEcole* devise =
      champChoix(d, QStringLiteral("Devise"), "devise", enTexte::champ(ligne, "devise"), true);
  QPointer<QLineEdit> pd(devise);
  connect(devise, &ChampChoixEcole::touche, d.d, [this, pd] { _showCategoryModal(pd); });
  auto selection = std::make_shared<QStringList>(decouperPortee(enTexte::champ(ligne, "portee_classes")));
  QComboBox* concerne = _champsCiblage(d, selection, enTexte::champ(ligne, "public_cible").trimmed());
  brancherEnregistrement(
      d,
      [this, id, nom, montant, devise, concerne, selection] {
        double m = 0;
        montantLisible(montant, &m);
        return puisVrai(updateFrais(id, nom->text(), devise->text(), selection->join(QLatin1Char(',')),
                                    concerne->currentData().toString(), m));
      },
      [this, montant] {
        double m = 0;
        return montantLisible(montant, &m);
      });
  d.d->open();
  nom->setFocus();
}

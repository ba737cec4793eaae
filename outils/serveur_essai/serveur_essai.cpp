#include "serveur_essai/serveur_essai.h"

#include <QDir>
#include <QFileInfo>

#include "core/chemins.h"

#include "core/erreur.h"
#include "serveur_essai/colonnes_schema_essai.h"
#include "serveur_essai/controle_envois_essai.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "serveur_essai/endpoint_plafonds.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/operation_unique_essai.h"
#include "serveur_essai/reponse_essai.h"

namespace {
// Older versions left their folder and base open to every local user (0755, 0644): taken back to
// the owner. A link is left alone: what it points to may be someone else's.
void resserrerEssai(const QString& chemin, QFileDevice::Permissions droits) {
  const QFileInfo info(chemin);
  const auto autres = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
  if (!info.exists() || info.isSymLink() || !(info.permissions() & autres)) return;
  QFile::setPermissions(chemin, droits);
}
// What a request kept in the journal holds in memory, near enough.
qint64 tailleRequeteEssai(const RequeteHttp& r) {
  qint64 n = r.corps.size() + r.cible.size();
  for (const auto& c : r.champs) n += 2 * (c.first.size() + c.second.size());
  for (const FichierRecu& f : r.fichiers) n += f.contenu.size();
  return n;
}
QMutex gMutexEnVie;
QList<const ServeurEssai*> gEnVie;
}  // namespace

ServeurEssai::ServeurEssai(const QString& dossier)
    : _dossier(dossier), _http(QStringLiteral("serveur_essai")) {
  // It holds accounts and password hashes, as the application's own data does.
  chemins::creerDossierPrive(dossier);
  const QString fichier = fichierBase(dossier);
  chemins::creerFichierPrive(fichier);
  const auto proprietaire = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  resserrerEssai(dossier, proprietaire | QFileDevice::ExeOwner);
  for (const char* suffixe : {"", "-wal", "-shm", "-journal"})
    resserrerEssai(fichier + QLatin1String(suffixe), proprietaire);
  _base.ouvrir(fichier);
  // A stand-in's file is thrown away or rebuilt at will: it is never flushed to the disk, which
  // only an operating system crash could make matter.
  _base.execute(QStringLiteral("PRAGMA synchronous = OFF"));
  // What it stores keeps the bounds the devices' pull keeps, on the columns their schema declares numbers.
  // The schema is read here, once per process, so that no request waits for it.
  colonnes_schema_essai::colonneNombre({}, {});
  controleEnvoisEssai::fournirColonnesNombre(&colonnes_schema_essai::colonneNombre);
  enregistrerEndpoints(*this);
  QMutexLocker verrou(&gMutexEnVie);
  gEnVie.append(this);
}

QString ServeurEssai::fichierBase(const QString& dossier) {
  return QDir(dossier).filePath(QStringLiteral("serveur_essai.db"));
}

ServeurEssai::~ServeurEssai() {
  {
    QMutexLocker verrou(&gMutexEnVie);
    gEnVie.removeOne(this);
  }
  arreter();
  _base.fermer();
}

void ServeurEssai::demarrer(const QString& hote, int port) { _http.demarrer(hote, port); }

void ServeurEssai::arreter() { _http.arreter(); }

void ServeurEssai::endpoint(const QString& chemin, GestionnaireHttp gestionnaire, Lignes lignes) {
  {
    QMutexLocker verrou(&_mutexEssai);
    if (!_chemins.contains(chemin)) _chemins.append(chemin);
    _gestionnaires.insert(chemin, gestionnaire);
    if (lignes == Lignes::ParLaRoute)
      _lignesParLaRoute.insert(chemin);
    else
      _lignesParLaRoute.remove(chemin);
  }
  _http.route(QStringLiteral("*"), chemin, [this, chemin, g = std::move(gestionnaire)](const RequeteHttp& r) {
    return traiter(chemin, g, r);
  });
}

ReponseHttp ServeurEssai::traiter(const QString& chemin, const GestionnaireHttp& gestionnaire,
                                  const RequeteHttp& r) {
  std::optional<ComportementEssai> comportement;
  Intercepteur intercepteur;
  {
    QMutexLocker verrou(&_mutexEssai);
    garderRequete(r);
    // A behaviour set for a request's own path (one photo) before one set for its route (every photo).
    auto it = _comportements.find(r.chemin);
    if (it == _comportements.end()) it = _comportements.find(chemin);
    if (it != _comportements.end()) {
      comportement = *it;
      ++_appliques[it.key()];
      if (it->fois > 0 && --it->fois == 0) _comportements.erase(it);
    }
    intercepteur = _intercepteur;
  }
  const auto enArret = [] { return ReponseHttp::texte(QStringLiteral("Serveur en cours d'arrêt"), 503); };
  struct Tenue {
    std::atomic<int>* compte = nullptr;
    ~Tenue() {
      if (compte) --*compte;
    }
  } tenue;
  if (comportement && comportement->delaiMs > 0 && !_http.patienter(comportement->delaiMs)) return enArret();
  if (comportement && comportement->retenue) {
    tenue.compte = &_retenuesEnCours;
    ++_retenuesEnCours;
    while (comportement->retenue->load())
      if (!_http.patienter(5)) return enArret();
  }
  if (intercepteur)
    if (std::optional<ReponseHttp> rep = intercepteur(r)) return *rep;
  if (comportement && comportement->statut != 0) {
    ReponseHttp rep;
    rep.statut = comportement->statut;
    rep.corps = comportement->corps;
    rep.typeContenu = comportement->typeContenu;
    return rep;
  }
  if (r.valeur(QStringLiteral("action")) == QLatin1String("operation"))
    return operation(chemin, gestionnaire, r);
  return passer(chemin, gestionnaire, r);
}

ReponseHttp ServeurEssai::operation(const QString& chemin, const GestionnaireHttp& gestionnaire,
                                    const RequeteHttp& r) {
  // Set before the transaction: the steps, of the same firm, do not change it inside, where a rollback
  // would undo it behind the door's back.
  const garde_entreprise_essai::Expediteur expediteur(r.valeur(QStringLiteral("idm")));
  // Its steps are no rows: each passes the door of its route as it comes.
  RequeteHttp porte = r;
  porte.champs.removeIf([](const auto& c) { return c.first == QLatin1String("etapes"); });
  if (const QString refus = passerLaPorte(chemin, porte); !refus.isEmpty()) return reponseEssai::refus(refus);
  return avecBase([&](ConnexionSqlite& b) {
    return operationUniqueEssai::executer(b, r, [&](const RequeteHttp& etape) {
      // A step names a path of its own when it goes to another route.
      if (etape.chemin == r.chemin) return passer(chemin, gestionnaire, etape);
      GestionnaireHttp autre;
      {
        QMutexLocker verrou(&_mutexEssai);
        autre = _gestionnaires.value(etape.chemin);
      }
      if (!autre || etape.valeur(QStringLiteral("action")) == QLatin1String("operation"))
        return reponseEssai::refus(QStringLiteral("Étape vers un service inconnu."));
      return passer(etape.chemin, autre, etape);
    });
  });
}

QString ServeurEssai::passerLaPorte(const QString& chemin, const RequeteHttp& r) {
  bool lignesParLaRoute = false;
  {
    QMutexLocker verrou(&_mutexEssai);
    lignesParLaRoute = _lignesParLaRoute.contains(chemin);
  }
  // Read outside the base's lock: only a branch named needs the base.
  const QString idm = r.valeur(QStringLiteral("idm")).trimmed();
  return garde_entreprise_essai::refusRequete(r, lignesParLaRoute, [&](const QString& branche) {
    return avecBase(
        [&](ConnexionSqlite& b) { return garde_entreprise_essai::brancheDUneAutreFirme(b, idm, branche); });
  });
}

ReponseHttp ServeurEssai::passer(const QString& chemin, const GestionnaireHttp& gestionnaire,
                                 const RequeteHttp& r) {
  // The firm the request names is the one whose rows it may write.
  const garde_entreprise_essai::Expediteur expediteur(r.valeur(QStringLiteral("idm")));
  if (const QString refus = passerLaPorte(chemin, r); !refus.isEmpty()) return reponseEssai::refus(refus);
  try {
    return gestionnaire(r);
  } catch (const auto_sync_essai::RefusJuge& e) {
    return e.plafond() ? plafonds_essai::depasse(e.message()) : reponseEssai::refus(e.message());
  } catch (const ErreurMeruva& e) {
    if (!e.message().startsWith(auto_sync_essai::kAutreEntreprise)) throw;
    return reponseEssai::refus(auto_sync_essai::kAutreEntreprise);
  }
}

bool ServeurEssai::attendUneRequete() const {
  if (!_http.enMarche()) return false;
  QMutexLocker verrou(&_mutexEssai);
  for (auto it = _comportements.cbegin(); it != _comportements.cend(); ++it)
    if ((it->delaiMs > 0 || it->retenue) && _appliques.value(it.key()) == 0) return true;
  return false;
}

bool ServeurEssai::requeteQuiAttendAVenir() {
  QMutexLocker verrou(&gMutexEnVie);
  for (const ServeurEssai* s : gEnVie)
    if (s->attendUneRequete()) return true;
  return false;
}

void ServeurEssai::setComportement(const QString& chemin, const ComportementEssai& comportement) {
  QMutexLocker verrou(&_mutexEssai);
  _comportements.insert(chemin, comportement);
  _appliques.remove(chemin);
}

void ServeurEssai::setIntercepteur(Intercepteur intercepteur) {
  QMutexLocker verrou(&_mutexEssai);
  _intercepteur = std::move(intercepteur);
}

void ServeurEssai::lacherRetenue(const std::shared_ptr<std::atomic<bool>>& retenue) {
  QMutexLocker verrou(&_mutexEssai);
  retenue->store(false);
  for (auto it = _comportements.begin(); it != _comportements.end();)
    it = it->retenue == retenue ? _comportements.erase(it) : std::next(it);
}

void ServeurEssai::effacerComportements() {
  QMutexLocker verrou(&_mutexEssai);
  _comportements.clear();
  _appliques.clear();
  _intercepteur = nullptr;
}

ReponseHttp ServeurEssai::appeler(const QString& chemin, RequeteHttp requete) {
  GestionnaireHttp g;
  {
    QMutexLocker verrou(&_mutexEssai);
    g = _gestionnaires.value(chemin);
  }
  if (!g) return ReponseHttp::texte(QStringLiteral("Introuvable"), 404);
  requete.chemin = chemin;
  if (requete.methode.isEmpty()) requete.methode = QStringLiteral("POST");
  return traiter(chemin, g, requete);
}

QStringList ServeurEssai::chemins() const {
  QMutexLocker verrou(&_mutexEssai);
  return _chemins;
}

QList<RequeteHttp> ServeurEssai::requetesRecues(const QString& chemin) const {
  QMutexLocker verrou(&_mutexEssai);
  if (chemin.isEmpty()) return _recues;
  QList<RequeteHttp> choisies;
  for (const RequeteHttp& r : _recues)
    if (r.chemin == chemin) choisies.append(r);
  return choisies;
}

void ServeurEssai::oublierRequetes() {
  QMutexLocker verrou(&_mutexEssai);
  _recues.clear();
  _octetsRecus = 0;
}

// Under _mutexEssai. The latest request stays, however large.
void ServeurEssai::garderRequete(const RequeteHttp& r) {
  _recues.append(r);
  _octetsRecus += tailleRequeteEssai(r);
  while (_recues.size() > 1 && (_recues.size() > kRequetesGardees || _octetsRecus > kOctetsGardes)) {
    _octetsRecus -= tailleRequeteEssai(_recues.first());
    _recues.removeFirst();
  }
}

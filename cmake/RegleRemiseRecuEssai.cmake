# Shows that RegleRemiseRecu.cmake holds: the hand-over's own file and writes of other keys pass, and
# each hand-written receipt key, added alone to a small tree, fails naming its file, line and key.
#   cmake -DDOSSIER=<scratch folder> -P RegleRemiseRecuEssai.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/RegleCommune.cmake)
set(essai_rrr "${CMAKE_CURRENT_LIST_DIR}/RegleRemiseRecu.cmake")
if(NOT DOSSIER)
  message(FATAL_ERROR "DOSSIER manquant")
endif()
set(racine "${DOSSIER}/arbre_remise_recu")

set(essai_sain [=[
void f(PreferencesStore& p) {
  p.setString(QStringLiteral("fournisseur"), nom);
  p.setString(QStringLiteral("factures_vues"), n);
  // p.setString(QStringLiteral("facture"), x) in a comment is only read by people
  TransmissionRecu h;
  h.facture = x;
  h.ecrire();
}
]=])

function(essai_rrr_verifier attendu_ok motif)
  regle_essai_verifier("${essai_rrr}" ${attendu_ok} "${motif}" DEFINITIONS "RACINE=${racine}"
                       SAIN "Code sain refusé" FAUTIF "Clé de reçu écrite à la main acceptée")
endfunction()

function(essai_rrr_arbre_sain)
  file(REMOVE_RECURSE "${racine}")
  file(WRITE "${racine}/src/proforma/sain.cpp" "${essai_sain}")
  file(WRITE "${racine}/src/core/transmission_recu.cpp"
       "void TransmissionRecu::retenirTable() { prefs.setString(QStringLiteral(\"tab\"), t)\; }\n")
endfunction()

essai_rrr_arbre_sain()
essai_rrr_verifier(TRUE "")

set(cas
    "src/a.cpp#\\n  p.setString(QStringLiteral(\"facture\"), f)~\\n#src/a.cpp:2: clé de reçu « facture »"
    "src/secteurs/b/c.cpp#  prefs.setString(QLatin1String(\"tel_client\"), t)~#src/secteurs/b/c.cpp:1: clé de reçu « tel_client »"
    "src/d.h#\\n\\n  PreferencesStore::instance().setString(QStringLiteral(\"pointFacture\"), v)~#src/d.h:3: clé de reçu « pointFacture »")
regle_essai_cas(RACINE "${racine}" PREPARER essai_rrr_arbre_sain VERIFIER essai_rrr_verifier SEPARATEUR "#" CAS ${cas})
message(STATUS "Clés de reçu : le code sain passe, chaque écriture à la main est nommée")

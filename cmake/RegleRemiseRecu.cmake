# The keys a paying screen leaves for the receipt it opens are written only by TransmissionRecu
# (src/core/transmission_recu.cpp), which writes all of them each time: a screen writing some of them
# by hand leaves the others from an earlier sale (its phone, table or points) on the next receipt.
#   cmake -DRACINE=<source folder> -P RegleRemiseRecu.cmake
# Fails listing file:line of each write.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/RegleCommune.cmake)
regle_exiger_racine(RegleRemiseRecu.cmake)
get_filename_component(rrr_src "${RACINE}/src" ABSOLUTE)

set(rrr_cles "facture|client|tel_client|modepai|iup|ann|serveur|tab|frequence|datedebut|heuredebut|expirationdate|expirationheure|pointFacture|soldePointsRestant|validitePoints")
# A preference store write naming one of the keys as a literal.
set(rrr_motif "set(String|Valeur|Bool|Int|Double)[ \t]*\\([ \t]*(QStringLiteral|QLatin1String|QString::fromLatin1|QString::fromUtf8)?[ \t]*\\(?[ \t]*\"(${rrr_cles})\"")

regle_fichiers("${rrr_src}" rrr_fichiers EXTENSIONS cpp h SAUF "^core/transmission_recu\\.cpp$"
               TOUCHANT "set(String|Valeur|Bool|Int|Double)")
set(rrr_fautes "")
foreach(fichier IN LISTS rrr_fichiers)
  file(RELATIVE_PATH rel "${rrr_src}" "${fichier}")
  regle_lignes_qui("${fichier}" "${rrr_motif}" numeros textes)
  foreach(numero ligne IN ZIP_LISTS numeros textes)
    string(REGEX MATCH "${rrr_motif}" _ "${ligne}")
    list(APPEND rrr_fautes "src/${rel}:${numero}: clé de reçu « ${CMAKE_MATCH_3} » écrite hors de TransmissionRecu")
  endforeach()
endforeach()

list(LENGTH rrr_fichiers n)
regle_verdict("${rrr_fautes}" "Clés de reçu écrites à la main" "Passer par TransmissionRecu (core/transmission_recu.h)."
              "Clés de reçu écrites par TransmissionRecu seul" ${n})

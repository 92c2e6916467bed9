# Doxygen's input filter for the public headers (INPUT_FILTER in Doxyfile):
#   awk -f docs/doxygen-filter.awk HEADER   (writes the header to stdout)
# The headers' comments are plain C and C++ comments, written to be read in
# the header; doxygen reads only its own comment forms. As doxygen reads a
# header, this turns
# - the header's first comment into the file's description, and an indented
#   run of lines after a blank line in it (an example) into a code block;
# - a comment on lines of its own into the description of what follows it,
#   and one over a run of #defines into a group of them, titled by the
#   comment's text up to its first colon or full stop;
# - a comment after code into the description of that code (a struct's
#   field, an enum's value, a macro).
# Comments after preprocessor conditions and closing braces are left alone.
{ line[NR] = $0 }

function starts_comment(s) { return s ~ /^[ \t]*\/\*([^*]|$)/ }
function is_define(s) { return s ~ /^#[ \t]*define[ \t]/ }
function left_alone(s) { return s ~ /^[ \t]*(#[ \t]*(if|ifdef|ifndef|else|elif|endif)|\})/ }
function comment_end(i) {
    while (i < NR && line[i] !~ /\*\//) i++
    return i
}

END {
    group_end = 0
    for (i = 1; i <= NR; i++) {
        s = line[i]
        if (i == 1 && s ~ /^\/\* /) {
            print "/** \\file"
            sub(/^\/\*/, " *", s)
            print s
            j = comment_end(1)
            code = 0
            for (i = 2; i <= j; i++) {
                s = line[i]
                if (s ~ /^ \*   / && (code || line[i - 1] ~ /^ \*$/)) {
                    if (!code) print " * \\code"
                    code = 1
                } else if (code) {
                    print " * \\endcode"
                    code = 0
                }
                print s
            }
            i = j
            continue
        }
        if (i == 1 && s ~ /^\/\/ /) {
            print "/// \\file"
            sub(/^\/\//, "///", s)
            print s
            continue
        }
        if (left_alone(s)) {
            print s
            continue
        }
        if (starts_comment(s)) {
            j = comment_end(i)
            if (is_define(line[j + 1]) && is_define(line[j + 2])) {
                title = ""
                for (k = i; k <= j; k++) title = title " " line[k]
                gsub(/\/\*|\*\/|\*/, " ", title)
                gsub(/[ \t]+/, " ", title)
                sub(/^ /, "", title)
                sub(/ $/, "", title)
                whole = title
                sub(/[:.].*/, "", title)
                if (whole == title ".") {
                    # The title says it all.
                    print "/** \\name " title " */ /** @{ */"
                } else {
                    print "/** \\name " title
                    sub(/\/\*/, " *", s)
                    line[i] = s
                    sub(/\*\/[ \t]*$/, "*/ /** @{ */", line[j])
                    for (k = i; k <= j; k++) print line[k]
                }
                # The group ends with the run of #defines (and their
                # continued lines).
                k = j + 1
                while (k <= NR && (is_define(line[k]) || line[k - 1] ~ /\\$/)) k++
                group_end = k - 1
                i = j
                continue
            }
            sub(/\/\*/, "/**", s)
            print s
            continue
        }
        if (s ~ /^[ \t]*\/\/([^\/]|$)/) {
            sub(/\/\//, "///", s)
        } else if (s ~ /^[ \t]*[^ \t\/*].*\/\*([^*]|$)/ && s !~ /"[^"]*\/\*/) {
            sub(/\/\*([^*]|$)/, "/**<&", s)
            sub(/\/\*\*<\/\*/, "/**<", s)
        } else if (s ~ /^[ \t]*[^ \t\/*].*[^:\/]\/\/([^\/]|$)/ && s !~ /"[^"]*\/\//) {
            sub(/\/\//, "///<", s)
        }
        print s
        if (i == group_end) print "/** @} */"
    }
}

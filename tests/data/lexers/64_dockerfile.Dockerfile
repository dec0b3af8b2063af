# syntax=docker/dockerfile:1
ARG BASE=debian:12
FROM ${BASE} AS build
LABEL maintainer="someone@example.com" version="1.0"
ENV LANG=C.UTF-8 \
    PATH=/opt/bin:$PATH
WORKDIR /src
COPY --chown=user:user . .
RUN apt-get update \
    && apt-get install -y --no-install-recommends cmake ninja-build \
    && rm -rf /var/lib/apt/lists/*
RUN <<EOF
set -e
echo "building"
EOF
EXPOSE 8080/tcp
HEALTHCHECK --interval=30s CMD curl -f http://localhost/ || exit 1

FROM debian:12-slim
COPY --from=build /src/out /app
USER 1000
ENTRYPOINT ["/app/run", "--port", "8080"]
CMD ['ignored']
